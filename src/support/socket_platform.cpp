/*
 * Gives the rest of support/ one set of socket calls over Winsock and POSIX. CreateTcp and
 * CreateUdp start the socket layer first through EnsureStarted, and they make sockets that child
 * processes do not inherit. WaitReadable and ConnectWithTimeout each watch a socket together with
 * an optional WakePipe read end. A single Wake() leaves that end readable for good, so every later
 * wait ends as woken. On Windows, LastError turns Winsock error codes into errno numbers, so
 * callers read one set of codes. SendAll turns a send stall into ETIMEDOUT through the socket's
 * send time-out.
 */
#include "support/socket_platform.h"

#include <cerrno>
#include <chrono>
#include <mutex>

#ifdef _MSC_VER
#pragma comment(lib, "ws2_32.lib")
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/sockios.h>
#endif

namespace ovsock {

#ifdef _WIN32
namespace {

enum class Ready { Nothing, Socket, Woken, Failed };

// select() where POSIX uses poll(): WSAPoll misses a failed connect on Windows
// before 10 (2004), while select reports it in the failure set.
Ready SelectOnce(ov_socket s, bool forWriting, ov_socket wake, int timeoutMs) {
  fd_set readable;
  fd_set writable;
  fd_set failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  if (forWriting) {
    FD_SET(s, &writable);
    FD_SET(s, &failed);
  } else {
    FD_SET(s, &readable);
  }
  if (wake != OV_INVALID_SOCKET)
    FD_SET(wake, &readable);
  // For example, 2500 ms becomes 2 s and 500000 µs. When timeoutMs is negative this value is built
  // but not passed.
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  // A negative timeout passes null, so select waits without limit.
  const int ready = select(0, &readable, &writable, &failed, timeoutMs < 0 ? nullptr : &limit);
  if (ready < 0)
    return Ready::Failed;
  // The wake end is checked before the socket, so a wait that is woken reports Woken even when the
  // socket is ready too.
  if (wake != OV_INVALID_SOCKET && FD_ISSET(wake, &readable))
    return Ready::Woken;
  return ready == 0 ? Ready::Nothing : Ready::Socket;
}

}  // namespace
#endif

WakePipe::WakePipe() {
#ifdef _WIN32
  const ov_socket wake = CreateUdp();
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof self;
  // Binding to port 0 lets the system pick a port, and getsockname reads it back so that connect
  // can aim the socket at itself.
  if (wake == OV_INVALID_SOCKET || bind(wake, reinterpret_cast<sockaddr*>(&self), size) != 0 ||
      getsockname(wake, reinterpret_cast<sockaddr*>(&self), &size) != 0 ||
      connect(wake, reinterpret_cast<sockaddr*>(&self), size) != 0) {
    // Close skips OV_INVALID_SOCKET, and ends_ keeps both entries invalid on any failed step.
    Close(wake);
    return;
  }
  // One socket is both ends: what it sends to itself waits in its own queue.
  ends_[0] = ends_[1] = wake;
#else
  int fds[2];
  // O_CLOEXEC keeps both ends out of child processes, like the sockets made below.
  if (pipe2(fds, O_CLOEXEC) == 0) {
    ends_[0] = fds[0];
    ends_[1] = fds[1];
  }
#endif
}

WakePipe::~WakePipe() {
#ifdef _WIN32
  // Both entries hold the same socket here, so closing it once is enough.
  Close(ends_[0]);
#else
  for (ov_socket end : ends_)
    Close(end);
#endif
  ends_[0] = ends_[1] = OV_INVALID_SOCKET;
}

void WakePipe::Wake() {
  // Only the first caller gets false from the exchange and writes. Nothing reads the byte, so the
  // end stays readable and later calls would add nothing.
  if (woken_.exchange(true))
    return;
  if (ends_[1] == OV_INVALID_SOCKET)
    return;
  char byte = 1;
#ifdef _WIN32
  send(ends_[1], &byte, 1, 0);
#else
  (void)!write(ends_[1], &byte, 1);
#endif
}

void EnsureStarted() {
#ifdef _WIN32
  static std::once_flag once;
  // call_once starts Winsock once even when several threads arrive first at the same time.
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
#endif
}

#ifdef _WIN32
// Windows hands sockets down to every child process unless told not to.
static ov_socket NotInherited(ov_socket s) {
  if (s != OV_INVALID_SOCKET)
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return s;
}
#endif

ov_socket CreateTcp() {
  EnsureStarted();
#ifdef _WIN32
  return NotInherited(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
#else
  return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
#endif
}

void Close(ov_socket s) {
  if (s == OV_INVALID_SOCKET)
    return;
#ifdef _WIN32
  closesocket(s);
#else
  close(s);
#endif
}

void ShutdownBoth(ov_socket s) {
  if (s == OV_INVALID_SOCKET)
    return;
#ifdef _WIN32
  shutdown(s, SD_BOTH);
#else
  shutdown(s, SHUT_RDWR);
#endif
}

bool SetBlocking(ov_socket s, bool blocking) {
#ifdef _WIN32
  u_long nonBlocking = blocking ? 0 : 1;
  return ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
#else
  int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0)
    return false;
  // Only O_NONBLOCK changes; every other file status flag is written back as read.
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(s, F_SETFL, flags) == 0;
#endif
}

void SetBufferSizes(ov_socket s, int bytes) {
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

void SetReuseAddress(ov_socket s) {
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
}

bool SendAll(ov_socket s, const char* bytes, size_t length, int stallMs) {
  // The socket's send time-out ends a send call that could hand over nothing
  // for that long; a call that hands over something returns with its count.
#ifdef _WIN32
  const DWORD timeout = stallMs < 0 ? 0 : static_cast<DWORD>(stallMs);
#else
  timeval timeout{};
  // When stallMs is zero or less the timeval stays zero, which means no time-out.
  if (stallMs > 0) {
    timeout.tv_sec = stallMs / 1000;
    // For example, 1500 ms becomes 1 s and 500000 µs.
    timeout.tv_usec = static_cast<suseconds_t>(stallMs % 1000) * 1000;
  }
#endif
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  while (length > 0) {
#ifdef _WIN32
    int sent = send(s, bytes, static_cast<int>(length), 0);
    if (sent < 0 && WSAGetLastError() == WSAETIMEDOUT) {
      errno = ETIMEDOUT;
      return false;
    }
#else
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
    const ssize_t sent = send(s, bytes, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR)
      continue;
    // A blocking send that hits SO_SNDTIMEO fails with EAGAIN or EWOULDBLOCK. It is reported as
    // ETIMEDOUT so callers can tell a stall from other errors.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      errno = ETIMEDOUT;
      return false;
    }
#endif
    // A send that hands over zero bytes counts as failure, so the loop cannot spin without
    // progress.
    if (sent <= 0)
      return false;
    bytes += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

int ReceiveOnce(ov_socket s, char* buffer, int size) {
  if (s == OV_INVALID_SOCKET)
    return -1;
  for (;;) {
    // Returns 0 when the peer closed and -1 on error, as recv does.
    int received = static_cast<int>(recv(s, buffer, static_cast<size_t>(size), 0));
#ifndef _WIN32
    if (received < 0 && errno == EINTR)
      continue;
#endif
    return received;
  }
}

WaitOutcome WaitReadable(ov_socket s, int timeoutMs, ov_socket wake) {
  if (s == OV_INVALID_SOCKET)
    return WaitOutcome::Failed;
#ifdef _WIN32
  switch (SelectOnce(s, false, wake, timeoutMs)) {
    case Ready::Socket:
      return WaitOutcome::Readable;
    case Ready::Nothing:
      return WaitOutcome::TimedOut;
    case Ready::Woken:
      return WaitOutcome::Woken;
    case Ready::Failed:
      break;
  }
  return WaitOutcome::Failed;
#else
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so a retry after EINTR waits only for the time that is left.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      // Rounding up keeps a remainder under a millisecond from becoming 0: 1.2 ms left waits 2 ms.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    pollfd entries[2] = {{s, POLLIN, 0}, {wake, POLLIN, 0}};
    // When wake is invalid only the first entry is passed to poll.
    const int ready = poll(entries, wake >= 0 ? 2 : 1, wait);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready < 0)
      return WaitOutcome::Failed;
    // Wake is checked before the timeout and readiness cases, so it wins over both.
    if (wake >= 0 && (entries[1].revents & POLLIN))
      return WaitOutcome::Woken;
    if (ready == 0)
      return WaitOutcome::TimedOut;
    // Any event on s counts, so POLLHUP or POLLERR also report Readable.
    return WaitOutcome::Readable;
  }
#endif
}

ov_socket CreateUdp() {
  EnsureStarted();
#ifdef _WIN32
  return NotInherited(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
#else
  return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
#endif
}

int UnacknowledgedBytes(ov_socket s) {
#ifdef __linux__
  // SIOCOUTQ on a TCP socket: the bytes between the last acknowledged and the
  // last written sequence number, so both unsent and in-flight bytes.
  int count = 0;
  if (s == OV_INVALID_SOCKET || ioctl(s, SIOCOUTQ, &count) != 0)
    return -1;
  return count;
#else
  (void)s;
  return -1;
#endif
}

int LastError() {
#ifdef _WIN32
  // The errno value of the same meaning, so that callers read one set of numbers.
  const int error = WSAGetLastError();
  switch (error) {
    case WSAEADDRINUSE:
      return EADDRINUSE;
    case WSAEADDRNOTAVAIL:
      return EADDRNOTAVAIL;
    case WSAEACCES:
      return EACCES;
    case WSAEWOULDBLOCK:
      return EWOULDBLOCK;
    case WSAECONNREFUSED:
      return ECONNREFUSED;
    case WSAECONNRESET:
      return ECONNRESET;
    case WSAENETUNREACH:
      return ENETUNREACH;
    case WSAEMFILE:
      return EMFILE;
    case WSAENOBUFS:
      return ENOBUFS;
    default:
      // Codes missing from this table pass through as Winsock numbers.
      return error;
  }
#else
  return errno;
#endif
}

bool BindIpv4(ov_socket s, uint32_t ip, uint16_t port, int* error) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // ip and port arrive in host byte order; sockaddr_in needs network order.
  address.sin_addr.s_addr = htonl(ip);
  address.sin_port = htons(port);
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    return true;
  if (error != nullptr)
    *error = LastError();
  return false;
}

uint16_t LocalPort(ov_socket s) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return 0;
  return ntohs(address.sin_port);
}

void SetReceiveBufferSize(ov_socket s, int bytes) {
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

int ReceiveDatagram(ov_socket s, char* buffer, int size, uint32_t* senderIp, bool* wouldBlock) {
  *wouldBlock = false;
  sockaddr_in sender{};
  socklen_t senderSize = sizeof sender;
  for (;;) {
#ifdef _WIN32
    // The socket is non-blocking there (ov_udp makes it so).
    int received = recvfrom(s, buffer, size, 0, reinterpret_cast<sockaddr*>(&sender), &senderSize);
    // With WSAEMSGSIZE the buffer holds the datagram cut to size, so its full length is reported.
    if (received < 0 && WSAGetLastError() == WSAEMSGSIZE)
      received = size;  // cut to the buffer, as POSIX does
    if (received < 0) {
      *wouldBlock = WSAGetLastError() == WSAEWOULDBLOCK;
      return -1;
    }
#else
    // MSG_DONTWAIT keeps this call from waiting even when the socket is blocking.
    const ssize_t received = recvfrom(s, buffer, static_cast<size_t>(size), MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&sender), &senderSize);
    if (received < 0 && errno == EINTR)
      continue;
    if (received < 0) {
      *wouldBlock = errno == EAGAIN || errno == EWOULDBLOCK;
      return -1;
    }
#endif
    *senderIp = ntohl(sender.sin_addr.s_addr);
    return static_cast<int>(received);
  }
}

bool ConnectWithTimeout(ov_socket s, const sockaddr_in& address, int timeoutMs, ov_socket wake) {
  // The socket must be non-blocking so that connect returns at once with the attempt in progress.
  if (s == OV_INVALID_SOCKET || !SetBlocking(s, false))
    return false;
  int rc = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  bool connected = rc == 0;
#ifdef _WIN32
  if (!connected && WSAGetLastError() == WSAEWOULDBLOCK &&
      SelectOnce(s, true, wake, timeoutMs) == Ready::Socket) {
    int error = 0;
    int size = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    // SO_ERROR tells whether the finished attempt succeeded or was refused.
    connected = error == 0;
  }
#else
  if (!connected && errno == EINPROGRESS) {
    using Clock = std::chrono::steady_clock;
    // A negative timeoutMs puts the deadline in the past, so the loop ends at once without
    // waiting.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // duration_cast truncates, so 0.7 ms left becomes 0 and the wait ends as a time-out.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0)
        break;
      pollfd entries[2] = {{s, POLLOUT, 0}, {wake, POLLIN, 0}};
      int ready = poll(entries, wake >= 0 ? 2 : 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR)
        continue;
      if (ready <= 0)
        break;
      if (wake >= 0 && (entries[1].revents & POLLIN))
        break;
      // Any event on s, whether POLLOUT, POLLERR or POLLHUP, means the attempt finished, and
      // SO_ERROR says how.
      if (entries[0].revents != 0) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size);
        connected = error == 0;
        break;
      }
    }
  }
#endif
  // The socket is made blocking again whatever the outcome, as the header promises.
  SetBlocking(s, true);
  return connected;
}

}  // namespace ovsock
