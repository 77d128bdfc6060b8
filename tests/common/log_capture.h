// Collects the support library's log lines in memory for the life of the object.
// Set the environment switches before any thread that logs is started.
#pragma once

#include <chrono>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ovtest {

// Sets environment variables and puts the old values back on destruction.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values);
  ~ScopedEnvironment();
  void Set(const char* name, const char* value);  // nullptr unsets

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  // Lines that contain text.
  int Count(const std::string& text) const;
  bool WaitFor(const std::string& text, int count = 1,
               std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

}  // namespace ovtest
