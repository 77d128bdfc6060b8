#include "support/pieces_ahead.h"

#include <algorithm>
#include <utility>

PiecesAhead::PiecesAhead(size_t count, size_t pieceCapacity, Make make)
    : count_(count), make_(std::move(make)) {
  // Left uninitialised: every piece is written in full before it is read.
  for (size_t slot = 0; slot < std::min(count_, kSlots); ++slot)
    slots_[slot].bytes.reset(new char[pieceCapacity]);
}

void PiecesAhead::MakeNext() {
  Slot& slot = slots_[made_ % kSlots];
  slot.size = make_(made_, slot.bytes.get());
  ++made_;
}

std::string_view PiecesAhead::Next() {
  if (handedOut_ == count_)
    return {};
  // The piece handed out before is done with, so its buffer is free for this one.
  if (made_ == handedOut_)
    MakeNext();
  const Slot& slot = slots_[handedOut_++ % kSlots];
  return {slot.bytes.get(), slot.size};
}

bool PiecesAhead::MakeOneAhead() {
  const size_t inUse = handedOut_ == 0 ? 0 : handedOut_ - 1;
  if (made_ == count_ || made_ - inUse >= kSlots)
    return false;
  MakeNext();
  return true;
}
