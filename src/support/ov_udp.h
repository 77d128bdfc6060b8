// ov_udp: a UDP/IPv4 socket that receives datagrams with their sender's
// address, for the discovery listener. A wait for the next datagram can be cut
// short from another thread, so the listener stops at once instead of sitting
// out a receive time-out.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "support/socket_platform.h"

// RecvFrom: no datagram came in time.
inline constexpr int OV_UDP_TIMED_OUT = -2;
// RecvFrom: Interrupt was called.
inline constexpr int OV_UDP_INTERRUPTED = -3;

// Announcements come in bursts; the system's default buffer holds only a few
// hundred datagrams.
inline constexpr int OV_UDP_RECEIVE_BUFFER_SIZE = 4 << 20;

class ov_udp {
 public:
  ov_udp();
  ~ov_udp();
  ov_udp(const ov_udp&) = delete;
  ov_udp& operator=(const ov_udp&) = delete;

  // Creates the socket with the reuse-address option and binds it to ip:port
  // (host byte order; 0 is every local address, port 0 lets the system pick).
  // 0, or -1 with *error set to the system's reason ("address already in use").
  // An endpoint binds once.
  int Bind(uint32_t ip, uint16_t port, std::string* error);
  // The bound port (the system's pick for 0); 0 before Bind succeeded.
  uint16_t Port() const { return mPort; }

  // Receives one datagram into buffer; a datagram longer than size is cut to
  // size bytes. Waits at most timeoutMs (-1: no limit). Returns the byte count
  // (0 for an empty datagram) with the sender's IPv4 address in host byte order,
  // OV_UDP_TIMED_OUT, OV_UDP_INTERRUPTED, or -1 on an error.
  int RecvFrom(char* buffer, int size, uint32_t* senderIp, int timeoutMs);

  // Any thread: the RecvFrom in progress and every later one return
  // OV_UDP_INTERRUPTED at once.
  void Interrupt();

 private:
  ov_socket mSock = OV_INVALID_SOCKET;
  uint16_t mPort = 0;
  std::atomic<bool> mInterrupted{false};
  ovsock::WakePipe mWakePipe;
};

// The system's text for an error number, starting with a lower-case letter as
// it reads after a colon: "address already in use".
std::string ov_error_text(int error);
