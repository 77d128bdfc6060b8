// ov_ipc: a TCP client endpoint that exchanges NUL-terminated messages.
//
// Create with ov_ipc_create, Connect to "tcp://host:port", Send bytes. Once
// SetRecvCb installs a callback, a receive thread cuts the incoming stream at
// NUL bytes, hands every non-empty message to the callback and, after a loss,
// reconnects to the last URL once a second. Destroying the endpoint stops and
// joins that thread; the callback therefore must never wait for the thread that
// destroys the endpoint, and must not destroy the endpoint itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "support/ov_thread.h"
#include "support/socket_platform.h"

enum { OV_IPC_TYPE_SOCKET = 0 };
enum { OV_IPC_STATE_IDLE = 0, OV_IPC_STATE_CONNECTED = 1, OV_IPC_STATE_CLOSING = 2 };

inline constexpr int OV_IPC_MSG_BUF_SIZE = 2097152;  // 2 MiB: longest message is 2097151 bytes
inline constexpr int OV_IPC_CHUNK_SIZE = 1048576;    // 1 MiB per receive call at most
inline constexpr int OV_IPC_SOCKET_BUFFER_SIZE = 10485760;
inline constexpr int OV_IPC_RECONNECT_DELAY_MS = 1000;
// A peer that takes no byte of a send for this long is taken to be gone.
inline constexpr int OV_IPC_SEND_STALL_MS = 5000;
// The longest URL an endpoint takes; a longer one is refused, never cut.
inline constexpr size_t OV_IPC_URL_MAX_BYTES = 255;
// The platform's own connect time-out can be two minutes; nobody should wait that long.
inline constexpr int OV_IPC_CONNECT_TIMEOUT_MS = 3000;
// RecvWithin: nothing arrived in time, or the endpoint was interrupted.
inline constexpr int OV_IPC_RECV_TIMED_OUT = -2;

// (text, length, user): text is NUL-terminated, length counts its bytes plus the NUL,
// and the text is valid only during the call. (nullptr, 0, user): the connection was
// lost while no message was being collected, or a reconnect attempt failed.
using ov_ipc_recv_cb = void (*)(const char* text, int length, void* user);

class ov_ipc {
 public:
  ~ov_ipc();
  ov_ipc(const ov_ipc&) = delete;
  ov_ipc& operator=(const ov_ipc&) = delete;

  // 0 on success or when already connected, -1 on failure. The URL is remembered
  // for reconnects in every case, except one longer than OV_IPC_URL_MAX_BYTES:
  // that one is refused and an empty URL remembered in its place. The host is
  // everything between "tcp://" and the first colon after it. Once the receive thread runs it owns
  // reconnecting, so a call from the owner then only updates the URL and answers
  // whether the endpoint is connected.
  int Connect(const char* url);
  // Installs the callback; the first call starts the receive thread. 0, or -1
  // when no thread could be started.
  int SetRecvCb(ov_ipc_recv_cb callback, void* user);
  // Sends all bytes in one blocking send. The length, or -1 without a socket.
  // A peer that takes no byte for OV_IPC_SEND_STALL_MS (a hung terminal that
  // no longer reads) would hold the caller, the UI thread, for good: the
  // connection is then shut down (the receive thread sees it end and
  // reconnects) and -1 returned.
  int Send(const void* bytes, int length);
  // One receive call. The count, or 0 / a negative value once the connection is
  // gone, in which case the socket is closed.
  int Recv(void* buffer, int size);
  // One receive call that waits at most timeoutMs for bytes. The count, 0 when
  // the peer closed, -1 on an error (both close the socket, as with Recv), or
  // OV_IPC_RECV_TIMED_OUT when nothing came in time or Interrupt was called (the
  // socket stays). For endpoints without a receive thread.
  int RecvWithin(void* buffer, int size, int timeoutMs);
  // Any thread: a Connect or RecvWithin in progress gives up at once, and so
  // does every later one. For endpoints without a receive thread, whose owner
  // is stopped from elsewhere (a bulk run when the window closes).
  void Interrupt();

  int Type() const { return mType; }
  int State() const { return mState.load(); }
  int Port() const { return mPort; }
  std::string Url() const;

 private:
  friend std::unique_ptr<ov_ipc> ov_ipc_create();
  explicit ov_ipc(ov_socket socket);

  int ConnectNow(const char* url);
  // Stores url in mUrl; false (and an empty mUrl) when it does not fit.
  bool RememberUrl(const char* url);
  void ReplaceSocket(bool reuseAddress);
  void CloseSocketIf(ov_socket expected);
  bool WaitBeforeReconnect();
  void Deliver(const char* text, int length);
  void ReceiveLoop();
  static void ReceiveThreadMain(void* endpoint);

  std::atomic<ov_socket> mSock;
  std::atomic<int> mPort{0};
  int mType = OV_IPC_TYPE_SOCKET;
  std::atomic<int> mState{OV_IPC_STATE_IDLE};
  char mUrl[OV_IPC_URL_MAX_BYTES + 1] = {};
  char mName[32] = {};  // shown between the brackets of trace lines; left empty
  ov_ipc_recv_cb mRecvCb = nullptr;
  ov_thread* mThread = nullptr;
  void* mUserData = nullptr;
  int mMsgBufSize = OV_IPC_MSG_BUF_SIZE;
  int mChunkSize = OV_IPC_CHUNK_SIZE;

  // mSock changes (and sends) under mSocketLock; mUrl under mUrlLock; the
  // callback and its user value under mCallbackLock. mWakeLock and mWake cut the
  // reconnect delay short when the endpoint is destroyed; the wake pipe does the
  // same for a connect in progress.
  mutable std::mutex mSocketLock;
  mutable std::mutex mUrlLock;
  std::mutex mCallbackLock;
  std::mutex mWakeLock;
  std::condition_variable mWake;
  ovsock::WakePipe mWakePipe;
  std::atomic<bool> mInterrupted{false};
};

// A new idle endpoint holding a fresh socket, or nullptr when no socket can be made.
std::unique_ptr<ov_ipc> ov_ipc_create();
