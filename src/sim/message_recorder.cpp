/*
 * Appends each received message, followed by one NUL, to the file that Open opened; until Open
 * succeeds, Append does nothing. Append passes the message and the NUL to writev as two parts.
 * After a short write it steps past what went out and writes the rest. A failure other than EINTR
 * is logged, and the rest of that message is dropped.
 */
#include "sim/message_recorder.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/sim_log.h"
#include "support/error_text.h"

namespace ovsim {

MessageRecorder::~MessageRecorder() {
  if (fd_ >= 0)
    close(fd_);
}

bool MessageRecorder::Open(const std::string& path, std::string* error) {
  // O_APPEND puts every write at the end of the file, even when the file held records before.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    *error = "cannot open record file " + path + ": " + ErrorText(errno);
    return false;
  }
  path_ = path;
  return true;
}

void MessageRecorder::Append(std::string_view message) {
  if (fd_ < 0)
    return;
  static const char kNul = '\0';
  iovec parts[2] = {{const_cast<char*>(message.data()), message.size()},
                    {const_cast<char*>(&kNul), 1}};
  size_t remaining = message.size() + 1;
  int first = 0;
  while (remaining > 0) {
    ssize_t written = writev(fd_, parts + first, 2 - first);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      Log("writing record file %s failed: %s", path_.c_str(), ErrorText(errno).c_str());
      return;
    }
    remaining -= static_cast<size_t>(written);
    // Step past what went out; a short write is rare on a regular file.
    size_t done = static_cast<size_t>(written);
    // Example: for a 5-byte message of which 3 bytes went out, first stays 0 and the first part
    // moves 3 bytes on and is 2 long.
    while (first < 2 && done >= parts[first].iov_len) {
      done -= parts[first].iov_len;
      ++first;
    }
    if (first < 2) {
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
      parts[first].iov_len -= done;
    }
  }
}

}  // namespace ovsim
