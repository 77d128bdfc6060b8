// Collects what a session posts to its log pane and renders it the way the
// window's pane shows it: pieces in order, "\r\n" after each piece that has a
// line break, as UTF-8 for readable assertions.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "session/device_session.h"

namespace ovtest {

class PaneRecorder {
 public:
  void Append(const PaneUnit& unit) {
    std::lock_guard<std::mutex> hold(lock_);
    units_.push_back(unit);
  }
  DeviceSession::Hooks Hooks() {
    DeviceSession::Hooks hooks;
    hooks.appendToPane = [this](const PaneUnit& unit) { Append(unit); };
    return hooks;
  }
  std::vector<PaneUnit> Units() const {
    std::lock_guard<std::mutex> hold(lock_);
    return units_;
  }
  std::string Text() const;
  // How many units arrived: a cheap condition to wait for while thousands arrive.
  size_t Count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return units_.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    units_.clear();
  }

 private:
  mutable std::mutex lock_;
  std::vector<PaneUnit> units_;
};

// UTF-8 form of wide text, for messages and comparisons in tests.
std::string Utf8(const std::u16string& text);
std::string RenderPane(const std::vector<PaneUnit>& units);

}  // namespace ovtest
