// IpcFramer: how the endpoint's receive thread cuts the received stream into
// messages, apart from the socket, so that it can be examined on its own.
//
// Bytes are received into Space() (never more than Want() at a time), then
// Examine() looks at them: a NUL ends a message, an empty message between two
// NULs is dropped, and a message that reaches the message buffer's capacity
// (msgBufSize - 1 bytes) without a NUL is handed out as it is. Bytes after a
// message's NUL stay pending for the next one; examined bytes are skipped, not
// moved. The buffers belong to the caller.
#pragma once

class IpcFramer {
 public:
  IpcFramer(char* message, int msgBufSize, char* chunk, int chunkSize)
      : message_(message), msgBufSize_(msgBufSize), chunk_(chunk), chunkSize_(chunkSize) {}

  // Received bytes not yet examined: no receive is due while there are some.
  int Pending() const { return pending_; }
  // Where the next receive puts its bytes, and how many it may take: never
  // more than the chunk holds nor than the message buffer can still take.
  char* Space();
  int Want() const;
  // count bytes were received into Space().
  void Received(int count);
  // Examines the pending bytes; true when a message is complete (or cut at
  // capacity), false when more bytes are needed.
  bool Examine();

  // The message collected so far, NUL-terminated; Length() excludes the NUL.
  const char* Message();
  int Length() const { return used_; }
  // Starts the next message.
  void Clear() { used_ = 0; }

 private:
  char* message_;
  int msgBufSize_;
  char* chunk_;
  int chunkSize_;
  int used_ = 0;     // bytes of the message being collected
  int pending_ = 0;  // received bytes not yet examined, starting at chunk_ + offset_
  int offset_ = 0;
};
