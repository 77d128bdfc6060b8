/*
 * Implements ScopedEnvironment, which restores each variable's value from before its first Set on
 * destruction. Also implements LogCapture, which points the support library's log writer at a
 * mutex-guarded list of lines while the object lives.
 */
#include "common/log_capture.h"

#include <cstdlib>

#include "common/wait.h"
#include "support/ov_log.h"

#ifdef _WIN32
// The C library's environment, which getenv reads.
static int setenv(const char* name, const char* value, int /*overwrite*/) {
  // On Windows, _putenv_s stands in for setenv, and unsetenv sets an empty value.
  return _putenv_s(name, value);
}
static int unsetenv(const char* name) {
  return _putenv_s(name, "");
}
#endif

namespace ovtest {

ScopedEnvironment::ScopedEnvironment(
    std::initializer_list<std::pair<const char*, const char*>> values) {
  for (const auto& [name, value] : values)
    Set(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

void ScopedEnvironment::Set(const char* name, const char* value) {
  // Only the first Set of a name saves its old value, so repeated Sets still restore the value
  // from before the object existed.
  if (!saved_.count(name)) {
    const char* old = getenv(name);
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

LogCapture::LogCapture() {
  ov_log_set_writer([this](std::string_view line) {
    // The lock lets lines arrive while other threads call Lines, Count, WaitFor or Clear.
    std::lock_guard<std::mutex> hold(lock_);
    lines_.emplace_back(line);
  });
}

LogCapture::~LogCapture() {
  // Removes the writer so no log line reaches this object after it is destroyed.
  ov_log_set_writer(nullptr);
}

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard<std::mutex> hold(lock_);
  return lines_;
}

int LogCapture::Count(const std::string& text) const {
  std::lock_guard<std::mutex> hold(lock_);
  int count = 0;
  for (const auto& line : lines_) {
    if (line.find(text) != std::string::npos)
      ++count;
  }
  return count;
}

bool LogCapture::WaitFor(const std::string& text, int count,
                         std::chrono::milliseconds deadline) const {
  return WaitUntil([&] { return Count(text) >= count; }, deadline);
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  lines_.clear();
}

}  // namespace ovtest
