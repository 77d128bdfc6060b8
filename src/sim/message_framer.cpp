#include "sim/message_framer.h"

#include <cstring>

namespace ovsim {

void MessageFramer::Append(std::string_view bytes) {
  // Messages handed out are dropped first; what moves is only the start of the
  // message still arriving, at most once per message handed out before it.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<MessageFramer::Message> MessageFramer::Next() {
  const void* nul = memchr(buffer_.data() + scanned_, '\0', buffer_.size() - scanned_);
  const size_t end = nul != nullptr
                         ? static_cast<size_t>(static_cast<const char*>(nul) - buffer_.data())
                         : buffer_.size();
  examined_ += end - scanned_;
  scanned_ = end;

  if (end - start_ > kMaxMessageBytes) {
    Message message{std::string_view(buffer_.data() + start_, kMaxMessageBytes), true};
    start_ += kMaxMessageBytes;
    return message;
  }
  if (nul == nullptr)
    return std::nullopt;
  Message message{std::string_view(buffer_.data() + start_, end - start_), false};
  start_ = end + 1;
  scanned_ = start_;
  ++examined_;  // the NUL itself
  return message;
}

}  // namespace ovsim
