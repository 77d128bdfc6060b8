// A message's pieces, each made when the sender asks for it or, ahead of
// that, in time the sender would otherwise spend waiting for the peer to read
// (an upload encodes its next pieces while the socket is full). One thread
// uses it; a few buffers are reused, never cleared, so once pieces flow
// nothing is allocated and no byte is written twice.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

class PiecesAhead {
 public:
  // Writes piece index, at most pieceCapacity bytes, to into; returns its size.
  using Make = std::function<size_t(size_t index, char* into)>;

  // How many pieces are kept: the one being sent and those made ahead of it.
  static constexpr size_t kSlots = 4;

  // Every buffer is allocated here; throws std::bad_alloc when they cannot be had.
  PiecesAhead(size_t count, size_t pieceCapacity, Make make);

  // The next piece, made now unless it was made ahead; empty after the last.
  // The view stays valid until the following call, which means the sender is
  // done with it.
  std::string_view Next();

  // Makes one piece ahead of the one last handed out, when one is left and a
  // buffer is free. Whether it made one.
  bool MakeOneAhead();

 private:
  struct Slot {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
  };
  void MakeNext();

  const size_t count_;
  const Make make_;
  std::array<Slot, kSlots> slots_;
  size_t made_ = 0;       // pieces made, in order
  size_t handedOut_ = 0;  // pieces handed out; the last of them may still be in use
};
