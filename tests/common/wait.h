// Waiting for a condition with a deadline: the only way tests synchronise.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace ovtest {

inline constexpr std::chrono::milliseconds kDefaultDeadline{10000};

// Polls condition until it holds or the deadline passes; returns its last value.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = kDefaultDeadline);

// Whether a thread of this process (its gettid) is asleep in the kernel: for a
// thread whose only blocking call is the wait under test, that the wait began.
// Windows shows no thread's state to the process: there it only tells that the
// thread has started, so a test may interrupt before or during the wait.
bool ThreadIsAsleep(pid_t tid);

}  // namespace ovtest

#ifdef _WIN32
// The calling thread's id, as glibc's gettid gives it on Linux.
pid_t gettid();
#endif
