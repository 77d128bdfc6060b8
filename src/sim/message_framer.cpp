#include "sim/message_framer.h"

#include <algorithm>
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
  // Doubling, but no further than the longest message and a read need: what the
  // framer holds counts against the terminal's bounds.
  const size_t needed = buffer_.size() + bytes.size();
  if (needed > buffer_.capacity())
    buffer_.reserve(std::max(needed, std::min(buffer_.capacity() * 2, kLargestBuffer)));
  buffer_.append(bytes);
}

void MessageFramer::ReleaseSpare() {
  // Small buffers stay for the next message; larger ones go once nothing waits in them.
  constexpr size_t kKeptCapacity = size_t{64} << 10;
  if (start_ < buffer_.size() || buffer_.capacity() <= kKeptCapacity)
    return;
  std::string().swap(buffer_);
  start_ = 0;
  scanned_ = 0;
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
