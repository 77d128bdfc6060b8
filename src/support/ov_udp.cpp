#include "support/ov_udp.h"

#include <cctype>
#include <cstring>

#include "support/error_text.h"

ov_udp::ov_udp() = default;

ov_udp::~ov_udp() {
  ovsock::Close(mSock);
}

int ov_udp::Bind(uint32_t ip, uint16_t port, std::string* error) {
  if (mSock != OV_INVALID_SOCKET) {
    *error = "already bound";
    return -1;
  }
  ov_socket socket = ovsock::CreateUdp();
  if (socket == OV_INVALID_SOCKET) {
    *error = ov_error_text(ovsock::LastError());
    return -1;
  }
#ifndef _WIN32
  // Windows' reuse-address option would take over a port another program holds
  // instead of failing with "address already in use".
  ovsock::SetReuseAddress(socket);
#endif
  ovsock::SetReceiveBufferSize(socket, OV_UDP_RECEIVE_BUFFER_SIZE);
  int failure = 0;
  if (!ovsock::BindIpv4(socket, ip, port, &failure)) {
    *error = ov_error_text(failure);
    ovsock::Close(socket);
    return -1;
  }
#ifdef _WIN32
  ovsock::SetBlocking(socket, false);
#endif
  mSock = socket;
  mPort = ovsock::LocalPort(socket);
  return 0;
}

int ov_udp::RecvFrom(char* buffer, int size, uint32_t* senderIp, int timeoutMs) {
  if (mSock == OV_INVALID_SOCKET)
    return -1;
  // Under load a datagram is usually waiting already: one call, no wait.
  for (bool waited = false;; waited = true) {
    if (mInterrupted.load())
      return OV_UDP_INTERRUPTED;
    bool wouldBlock = false;
    const int received = ovsock::ReceiveDatagram(mSock, buffer, size, senderIp, &wouldBlock);
    if (received >= 0)
      return received;
    if (!wouldBlock)
      return -1;
    if (waited)
      return OV_UDP_TIMED_OUT;  // readable, yet gone (a bad checksum): the caller asks again
    switch (ovsock::WaitReadable(mSock, timeoutMs, mWakePipe.ReadEnd())) {
      case ovsock::WaitOutcome::Readable:
        break;
      case ovsock::WaitOutcome::TimedOut:
        return OV_UDP_TIMED_OUT;
      case ovsock::WaitOutcome::Woken:
        return OV_UDP_INTERRUPTED;
      case ovsock::WaitOutcome::Failed:
        return -1;
    }
  }
}

void ov_udp::Interrupt() {
  mInterrupted = true;
  mWakePipe.Wake();
}

std::string ov_error_text(int error) {
#ifdef _WIN32
  // The C library of Windows knows no texts for the socket errors; these are
  // the ones a bind or a receive gives.
  static const struct {
    int error;
    const char* text;
  } kSocketTexts[] = {
      {EADDRINUSE, "address already in use"},
      {EADDRNOTAVAIL, "cannot assign requested address"},
      {ECONNREFUSED, "connection refused"},
      {ECONNRESET, "connection reset by peer"},
      {ENETUNREACH, "network is unreachable"},
      {ENOBUFS, "no buffer space available"},
      {EWOULDBLOCK, "resource temporarily unavailable"},
  };
  for (const auto& known : kSocketTexts) {
    if (known.error == error)
      return known.text;
  }
#endif
  std::string text = ErrorText(error);
  if (!text.empty())
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}
