// The few places where Winsock and POSIX sockets differ. Only support/ includes this.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using ov_socket = SOCKET;
inline constexpr ov_socket OV_INVALID_SOCKET = INVALID_SOCKET;
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/types.h>
using ov_socket = int;
inline constexpr ov_socket OV_INVALID_SOCKET = -1;
#endif

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ovsock {

// A pipe that ends the waits below (WaitReadable, ConnectWithTimeout) once it
// has been written to; they watch ReadEnd(). Nothing ever reads it, so it
// stays readable for good. Winsock waits only on sockets, so there it is a UDP
// socket on 127.0.0.1 connected to itself. OV_INVALID_SOCKET when none could
// be made (the waits then cannot be woken).
class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  ov_socket ReadEnd() const { return ends_[0]; }
  // Any thread. The first call writes one byte; later calls write nothing.
  void Wake();

 private:
  ov_socket ends_[2] = {OV_INVALID_SOCKET, OV_INVALID_SOCKET};
  std::atomic<bool> woken_{false};
};

// Starts the socket layer once per process (Winsock needs it; POSIX does not).
void EnsureStarted();

// A TCP/IPv4 socket, not inherited by child processes. OV_INVALID_SOCKET on failure.
ov_socket CreateTcp();
void Close(ov_socket s);
void ShutdownBoth(ov_socket s);
bool SetBlocking(ov_socket s, bool blocking);
void SetBufferSizes(ov_socket s, int bytes);
void SetReuseAddress(ov_socket s);

// Sends all bytes, without SIGPIPE on a dead peer. Returns false on error, or
// with errno ETIMEDOUT when the peer took no byte for stallMs (-1: no limit).
bool SendAll(ov_socket s, const char* bytes, size_t length, int stallMs = -1);
// Bytes sent on s that the peer's side has not yet acknowledged (sent or not),
// as far as the platform tells: -1 where it cannot (Windows), or on an error.
// Linux keeps the count after a reset, so a reset socket still shows what never arrived.
int UnacknowledgedBytes(ov_socket s);
// One receive call, retried only when interrupted by a signal.
int ReceiveOnce(ov_socket s, char* buffer, int size);

// Waits until s has something to read (bytes, a close or an error) for at most
// timeoutMs (-1: no limit), or until wake (a WakePipe's ReadEnd(), or
// OV_INVALID_SOCKET) becomes readable.
enum class WaitOutcome { Readable, TimedOut, Woken, Failed };
WaitOutcome WaitReadable(ov_socket s, int timeoutMs, ov_socket wake);

// A UDP/IPv4 socket, not inherited by child processes. OV_INVALID_SOCKET on failure.
ov_socket CreateUdp();
// Binds s to ip:port (host byte order; port 0 lets the system pick). False with
// *error set to the system's error number on failure.
bool BindIpv4(ov_socket s, uint32_t ip, uint16_t port, int* error);
// The port s is bound to, 0 when it is not bound.
uint16_t LocalPort(ov_socket s);
// Asks for a receive buffer of bytes (the system may give less).
void SetReceiveBufferSize(ov_socket s, int bytes);
// One datagram, without waiting: its size (0 for an empty datagram; one longer
// than size is cut to size) and its sender's IPv4 address in host byte order.
// -1 when none is waiting (*wouldBlock set) or on an error.
int ReceiveDatagram(ov_socket s, char* buffer, int size, uint32_t* senderIp, bool* wouldBlock);
// The system's error number of the last failed socket call on this thread.
int LastError();

// Connects s to address within timeoutMs. wake (or OV_INVALID_SOCKET) aborts the
// wait when it becomes readable. Leaves s blocking. Returns true when connected.
bool ConnectWithTimeout(ov_socket s, const sockaddr_in& address, int timeoutMs, ov_socket wake);

}  // namespace ovsock
