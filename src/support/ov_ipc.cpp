#include "support/ov_ipc.h"

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "support/ipc_framer.h"
#include "support/ov_log.h"
#include "support/ov_malloc.h"

namespace {

// Leading decimal digits after the colon; 0 when there are none. Values beyond
// the port range come back as -1 so that they fail instead of wrapping around.
int ParsePort(const char* text) {
  long value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 65535)
      return -1;
  }
  return static_cast<int>(value);
}

bool ResolveIpv4(const char* host, sockaddr_in* out) {
  // Windows resolves an empty name to this machine; there is no host to reach.
  if (*host == '\0')
    return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
    return false;
  *out = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);
  return true;
}

}  // namespace

std::unique_ptr<ov_ipc> ov_ipc_create() {
  ov_socket socket = ovsock::CreateTcp();
  if (socket == OV_INVALID_SOCKET) {
    const int reason = errno;  // the caller's to tell (out of descriptors), kept past the log
    OV_LOG("OV_ERROR", "socket init failed\n");
    errno = reason;
    return nullptr;
  }
  ovsock::SetBufferSizes(socket, OV_IPC_SOCKET_BUFFER_SIZE);
  return std::unique_ptr<ov_ipc>(new ov_ipc(socket));
}

ov_ipc::ov_ipc(ov_socket socket) : mSock(socket) {}

ov_ipc::~ov_ipc() {
  {
    std::lock_guard<std::mutex> hold(mCallbackLock);
    mRecvCb = nullptr;
    mUserData = nullptr;
  }
  mState = OV_IPC_STATE_CLOSING;
  { std::lock_guard<std::mutex> hold(mWakeLock); }
  mWake.notify_all();
  mWakePipe.Wake();
  {
    // With a receive thread the socket is only shut down here: the thread may be
    // inside recv on it, and closing it now could hand its number to a new
    // socket. The thread wakes, sees the closing state and ends; the socket is
    // closed below, once, after the join.
    std::lock_guard<std::mutex> hold(mSocketLock);
    ov_socket socket = mSock.load();
    if (mThread != nullptr) {
      ovsock::ShutdownBoth(socket);
    } else {
      ovsock::Close(socket);
      mSock = OV_INVALID_SOCKET;
    }
  }
  if (mThread != nullptr) {
    ov_thread_join(mThread);
    mThread->~ov_thread();
    ov_free(mThread, "ov_ipc::~ov_ipc", __LINE__);
    mThread = nullptr;
  }
  ovsock::Close(mSock.exchange(OV_INVALID_SOCKET));
}

void ov_ipc::Interrupt() {
  mInterrupted = true;
  mWakePipe.Wake();
}

std::string ov_ipc::Url() const {
  std::lock_guard<std::mutex> hold(mUrlLock);
  return mUrl;
}

bool ov_ipc::RememberUrl(const char* url) {
  // A URL that does not fit is not cut: a cut one could name another port
  // ("...:13202" cut to "...:13") or another host. Nothing is remembered, so
  // a reconnect cannot go there either.
  const bool fits = strlen(url) <= OV_IPC_URL_MAX_BYTES;
  std::lock_guard<std::mutex> hold(mUrlLock);
  (void)snprintf(mUrl, sizeof mUrl, "%s", fits ? url : "");
  return fits;
}

int ov_ipc::Connect(const char* url) {
  if (mThread != nullptr) {
    RememberUrl(url ? url : "");
    return mState.load() == OV_IPC_STATE_CONNECTED ? 0 : -1;
  }
  return ConnectNow(url);
}

int ov_ipc::ConnectNow(const char* url) {
  if (url == nullptr)
    url = "";
  const bool fits = RememberUrl(url);
  if (mState.load() == OV_IPC_STATE_CONNECTED)
    return 0;
  if (!fits) {
    OV_LOG("OV_ERROR", "url(%s) too long\n", url);
    return -1;
  }

  const char* scheme = strstr(url, "tcp://");
  if (scheme == nullptr) {
    OV_LOG("OV_ERROR", "url(%s) without ip\n", url);
    return -1;
  }
  // The whole host part, however long: the colon is looked for in all of it.
  const std::string rest = scheme + strlen("tcp://");
  const size_t colon = rest.find(':');
  if (colon == std::string::npos) {
    OV_LOG("OV_ERROR", "url(%s) without port\n", url);
    return -1;
  }
  const std::string host = rest.substr(0, colon);
  const int port = ParsePort(rest.c_str() + colon + 1);
  mPort = port < 0 ? 0 : port;

  sockaddr_in address{};
  if (!ResolveIpv4(host.c_str(), &address)) {
    OV_LOG("OV_ERROR", "get host by name failed (%s)", host.c_str());
    return -1;
  }
  address.sin_port = htons(static_cast<uint16_t>(mPort));

  bool connected = false;
  if (port > 0 && !mInterrupted.load()) {
    connected = ovsock::ConnectWithTimeout(mSock.load(), address, OV_IPC_CONNECT_TIMEOUT_MS,
                                           mWakePipe.ReadEnd());
  }
  if (!connected) {
    ReplaceSocket(false);
    return -1;
  }
  int expected = OV_IPC_STATE_IDLE;
  mState.compare_exchange_strong(expected, OV_IPC_STATE_CONNECTED);
  return mState.load() == OV_IPC_STATE_CONNECTED ? 0 : -1;
}

void ov_ipc::ReplaceSocket(bool reuseAddress) {
  std::lock_guard<std::mutex> hold(mSocketLock);
  CloseNoting(mSock.load());
  ov_socket fresh = ovsock::CreateTcp();
  if (fresh != OV_INVALID_SOCKET && reuseAddress)
    ovsock::SetReuseAddress(fresh);
  mSock = fresh;
  ++mConnection;
}

void ov_ipc::CloseSocketIf(ov_socket expected) {
  std::lock_guard<std::mutex> hold(mSocketLock);
  if (expected != OV_INVALID_SOCKET && mSock.load() == expected) {
    CloseNoting(expected);
    mSock = OV_INVALID_SOCKET;
  }
}

void ov_ipc::CloseNoting(ov_socket socket) {
  if (socket == OV_INVALID_SOCKET)
    return;
  if (mSendConnection == mConnection) {
    // A terminal that read a request and closed (a reboot) acknowledged it
    // all; one that reset the connection part way through did not.
    mClosedConnection = mConnection;
    mClosedUnacknowledged = std::max(ovsock::UnacknowledgedBytes(socket), 0);
    mClosedError = ECONNRESET;
  }
  ovsock::Close(socket);
}

int ov_ipc::DeliveryNow() {
  if (mSendConnection == 0)
    return ENOTCONN;
  if (mSendError != 0)
    return mSendError;
  if (mSendConnection == mConnection && mSock.load() != OV_INVALID_SOCKET) {
    const int unacknowledged = ovsock::UnacknowledgedBytes(mSock.load());
    return unacknowledged > 0 ? EINPROGRESS : 0;
  }
  if (mSendConnection == mClosedConnection)
    return mClosedUnacknowledged == 0 ? 0 : mClosedError;
  return ECONNRESET;
}

int ov_ipc::WaitDelivered(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  // No event tells of an acknowledgement, so the count is looked at again
  // after a pause that grows from 1 to 16 ms: a loopback peer is seen at
  // once, a real link's last round trip costs at most a pause more.
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int delivery;
    {
      std::lock_guard<std::mutex> hold(mSocketLock);
      delivery = DeliveryNow();
    }
    if (delivery != EINPROGRESS)
      return delivery;
    const auto now = Clock::now();
    if (now >= deadline)
      return EINPROGRESS;
    std::unique_lock<std::mutex> hold(mWakeLock);
    // Woken early only when the endpoint is going away.
    if (mWake.wait_for(hold, std::min<Clock::duration>(pause, deadline - now),
                       [this] { return mState.load() == OV_IPC_STATE_CLOSING; })) {
      return ECONNRESET;
    }
    pause = std::min(pause * 2, std::chrono::milliseconds(16));
  }
}

int ov_ipc::SetRecvCb(ov_ipc_recv_cb callback, void* user) {
  {
    std::lock_guard<std::mutex> hold(mCallbackLock);
    mRecvCb = callback;
    mUserData = user;
  }
  if (mThread != nullptr)
    return 0;
  void* memory = ov_malloc(sizeof(ov_thread), "ov_ipc::SetRecvCb", __LINE__);
  ov_thread* record = new (memory) ov_thread();
  mThread = record;
  if (ov_thread_start(record, &ov_ipc::ReceiveThreadMain, this) != 0) {
    record->~ov_thread();
    ov_free(memory, "ov_ipc::SetRecvCb", __LINE__);
    mThread = nullptr;
    return -1;
  }
  return 0;
}

int ov_ipc::Send(const void* bytes, int length) {
  std::lock_guard<std::mutex> hold(mSocketLock);
  const ov_socket socket = mSock.load();
  mSendConnection = mConnection;
  mSendError = 0;
  if (socket == OV_INVALID_SOCKET) {
    mSendError = ENOTCONN;
    return -1;
  }
  OV_LOG("OV_IPC", "[%s]ipc send start", mName);
  size_t handedOver = 0;
  if (length > 0) {
    if (ovsock::SendAll(socket, static_cast<const char*>(bytes), static_cast<size_t>(length),
                        OV_IPC_SEND_STALL_MS)) {
      handedOver = static_cast<size_t>(length);
    } else {
      // Noted for WaitDelivered; the receive side notices the loss itself. A
      // stalled send it would never notice, so the connection is shut down here.
      mSendError = errno != 0 ? errno : EPIPE;
      if (errno == ETIMEDOUT) {
        OV_LOG("OV_WARN", "[%s]ipc send stalled for %d ms, connection shut down", mName,
               OV_IPC_SEND_STALL_MS);
        ovsock::ShutdownBoth(socket);
        return -1;
      }
    }
  }
  OV_LOG("OV_IPC", "[%s]ipc send finish %zu", mName, handedOver);
  // Short of a stall, the length counts as sent: WaitDelivered tells the rest.
  return std::max(length, 0);
}

int ov_ipc::Recv(void* buffer, int size) {
  OV_LOG("OV_IPC", "[%s]ipc recv start", mName);
  const ov_socket socket = mSock.load();
  const int count = ovsock::ReceiveOnce(socket, static_cast<char*>(buffer), size);
  OV_LOG("OV_IPC", "[%s]ipc recv finish %d", mName, count);
  if (count <= 0)
    CloseSocketIf(socket);
  return count;
}

int ov_ipc::RecvWithin(void* buffer, int size, int timeoutMs) {
  const ov_socket socket = mSock.load();
  if (mInterrupted.load())
    return OV_IPC_RECV_TIMED_OUT;
  switch (ovsock::WaitReadable(socket, timeoutMs, mWakePipe.ReadEnd())) {
    case ovsock::WaitOutcome::Readable:
      return Recv(buffer, size);
    case ovsock::WaitOutcome::TimedOut:
    case ovsock::WaitOutcome::Woken:
      return OV_IPC_RECV_TIMED_OUT;
    case ovsock::WaitOutcome::Failed:
      break;
  }
  CloseSocketIf(socket);
  return -1;
}

bool ov_ipc::WaitBeforeReconnect() {
  std::unique_lock<std::mutex> hold(mWakeLock);
  return !mWake.wait_for(hold, std::chrono::milliseconds(OV_IPC_RECONNECT_DELAY_MS),
                         [this] { return mState.load() == OV_IPC_STATE_CLOSING; });
}

void ov_ipc::Deliver(const char* text, int length) {
  ov_ipc_recv_cb callback;
  void* user;
  {
    std::lock_guard<std::mutex> hold(mCallbackLock);
    callback = mRecvCb;
    user = mUserData;
  }
  if (callback != nullptr)
    callback(text, length, user);
}

void ov_ipc::ReceiveThreadMain(void* endpoint) {
  static_cast<ov_ipc*>(endpoint)->ReceiveLoop();
}

void ov_ipc::ReceiveLoop() {
  OV_LOG("OV_INFO", "[ipc] thread(%s) start", mName);
  char* message = static_cast<char*>(ov_malloc(mMsgBufSize, "_ov_recv_thread_cb", __LINE__));
  char* chunk = static_cast<char*>(ov_malloc(mChunkSize, "_ov_recv_thread_cb", __LINE__));
  IpcFramer framer(message, mMsgBufSize, chunk, mChunkSize);

  while (mState.load() != OV_IPC_STATE_CLOSING) {
    // Reconnect check, once per pass.
    if (mSock.load() == OV_INVALID_SOCKET) {
      {
        std::lock_guard<std::mutex> hold(mSocketLock);
        if (mState.load() == OV_IPC_STATE_CLOSING)
          break;
        ov_socket fresh = ovsock::CreateTcp();
        if (fresh != OV_INVALID_SOCKET)
          ovsock::SetReuseAddress(fresh);
        mSock = fresh;
        ++mConnection;
      }
      if (mState.load() == OV_IPC_STATE_IDLE) {
        if (!WaitBeforeReconnect())
          break;
        ConnectNow(Url().c_str());
        OV_LOG("OV_INFO", "Connect new socket");
        continue;
      }
    }

    // Collect one message.
    bool closing = false;
    for (;;) {
      int result = framer.Pending();
      if (result == 0) {
        char* space = framer.Space();
#ifdef _WIN32
        // Shutting the socket down does not end a blocking recv there (nor
        // under wine): the destructor's wake ends this wait instead. A socket
        // that never connected fails its recv at once, as on POSIX, and would
        // never become readable.
        if (mState.load() == OV_IPC_STATE_CONNECTED &&
            ovsock::WaitReadable(mSock.load(), -1, mWakePipe.ReadEnd()) ==
                ovsock::WaitOutcome::Woken) {
          result = 0;
        } else {
          result = Recv(space, framer.Want());
        }
#else
        result = Recv(space, framer.Want());
#endif
        framer.Received(result);
        if (ov_log_enabled("OV_IPC")) {
          const std::string url = Url();
          OV_LOG("OV_IPC", "[%s]recv %d url %s\n", mName, result, url.c_str());
        }
      }
      if (mState.load() == OV_IPC_STATE_CLOSING) {
        closing = true;  // a half-collected message is not delivered
        break;
      }
      if (result <= 0) {
        CloseSocketIf(mSock.load());
        int expected = OV_IPC_STATE_CONNECTED;
        mState.compare_exchange_strong(expected, OV_IPC_STATE_IDLE);
        if (ov_log_enabled("OV_INFO")) {
          const std::string url = Url();
          OV_LOG("OV_INFO", "[ipc] recv %d socket closed url %s", result, url.c_str());
        }
        break;
      }
      if (framer.Examine())
        break;
    }
    if (closing)
      break;

    // Deliver.
    const int used = framer.Length();
    if (used > 0) {
      const char* text = framer.Message();
      OV_LOG("OV_IPC", "[%s]callback+ %d\n", mName, used + 1);
      Deliver(text, used + 1);
      OV_LOG("OV_IPC", "[%s]callback- %d\n", mName, used + 1);
    } else {
      Deliver(nullptr, 0);
    }
    framer.Clear();
  }

  ov_free(chunk, "_ov_recv_thread_cb", __LINE__);
  ov_free(message, "_ov_recv_thread_cb", __LINE__);
  OV_LOG("OV_INFO", "[ipc] thread(%s) stop", mName);
}
