// Waiting for a condition with a deadline: the only way tests synchronise.
#pragma once

#include <chrono>
#include <functional>

namespace ovtest {

inline constexpr std::chrono::milliseconds kDefaultDeadline{10000};

// Polls condition until it holds or the deadline passes; returns its last value.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = kDefaultDeadline);

}  // namespace ovtest
