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

namespace ovsock {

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
// One receive call, retried only when interrupted by a signal.
int ReceiveOnce(ov_socket s, char* buffer, int size);

// Connects s to address within timeoutMs. wakeFd (or -1) aborts the wait when it
// becomes readable. Leaves s blocking. Returns true when connected.
bool ConnectWithTimeout(ov_socket s, const sockaddr_in& address, int timeoutMs, int wakeFd);

}  // namespace ovsock
