/*
 * Carries out the framer's cycle: Space and Want give a receive its room, Received records the
 * count, and Examine copies bytes up to a NUL into the message buffer. Message then terminates
 * what was collected, while pending_ and offset_ keep leftover bytes between calls.
 */
#include "support/ipc_framer.h"

#include <algorithm>
#include <cstring>

char* IpcFramer::Space() {
  offset_ = 0;
  return chunk_;
}

// The 1 kept back leaves room for the NUL that Message writes: with msgBufSize_ 8 and used_ 3, at
// most 4 bytes are asked for, even from a 16-byte chunk.
int IpcFramer::Want() const {
  return std::min(chunkSize_, msgBufSize_ - used_ - 1);
}

void IpcFramer::Received(int count) {
  offset_ = 0;
  pending_ = count > 0 ? count : 0;
}

bool IpcFramer::Examine() {
  while (pending_ > 0) {
    const char* start = chunk_ + offset_;
    const char* nul = static_cast<const char*>(memchr(start, '\0', static_cast<size_t>(pending_)));
    if (nul != nullptr) {
      const int k = static_cast<int>(nul - start);
      memcpy(message_ + used_, start, static_cast<size_t>(k));
      used_ += k;
      pending_ -= k + 1;
      offset_ += k + 1;
      if (used_ > 0)
        return true;
      continue;  // an empty message between two NULs is dropped
    }
    memcpy(message_ + used_, start, static_cast<size_t>(pending_));
    used_ += pending_;
    pending_ = 0;
  }
  // No NUL was left to find, so the message counts as complete only once it fills msgBufSize_ - 1
  // bytes.
  return used_ >= msgBufSize_ - 1;
}

const char* IpcFramer::Message() {
  message_[used_] = '\0';
  return message_;
}
