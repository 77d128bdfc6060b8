// --record: every received message, byte for byte, each followed by its NUL.
#pragma once

#include <string>
#include <string_view>

namespace ovsim {

class MessageRecorder {
 public:
  MessageRecorder() = default;
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  // Opens path for appending (created when missing). False with error set on failure.
  bool Open(const std::string& path, std::string* error);

  // Writes message and a NUL straight to the file (no buffering), so whoever has
  // seen the answer finds the request in the file. Messages of different terminals
  // of the process never interleave: the loop is single-threaded.
  void Append(std::string_view message);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace ovsim
