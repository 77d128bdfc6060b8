// Cuts the bytes a connection receives into NUL-terminated messages.
//
// A message is at most kMaxMessageBytes long, the longest the tool's own receive
// buffer holds: bytes that run on past that without a NUL are handed out in pieces
// of that size, as the tool's receive path does, so a connection never holds more
// than one such piece and one read. Every received byte is examined once, however
// small the reads that bring a long message.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ovsim {

class MessageFramer {
 public:
  static constexpr size_t kMaxMessageBytes = 2097151;
  // The buffer grows to this and no further while appends are of at most 64 KiB.
  static constexpr size_t kLargestBuffer = kMaxMessageBytes + 1 + (size_t{64} << 10);

  struct Message {
    std::string_view text;  // without its NUL; valid until the next Append
    bool cut = false;       // kMaxMessageBytes bytes that had no NUL
  };

  void Append(std::string_view bytes);

  // The next complete message, or nullopt while the next one is still arriving.
  std::optional<Message> Next();

  // Received bytes not handed out yet.
  size_t Pending() const { return buffer_.size() - start_; }

  // The memory the framer holds for received bytes (handed out or not).
  size_t Footprint() const { return buffer_.capacity(); }

  // Gives back what messages handed out took: a connection that once got a
  // message of the longest keeps no such buffer once it has been served.
  // Messages handed out are invalid afterwards.
  void ReleaseSpare();

  // Bytes looked at in search of a NUL so far: each received byte counts once.
  size_t BytesExamined() const { return examined_; }

 private:
  std::string buffer_;
  size_t start_ = 0;    // where the next message begins
  size_t scanned_ = 0;  // buffer_[start_, scanned_) holds no NUL
  size_t examined_ = 0;
};

}  // namespace ovsim
