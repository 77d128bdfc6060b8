#include "common/udp_sender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ovtest {
namespace {

sockaddr_in Address(const std::string& host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  return address;
}

int BoundUdpSocket(const std::string& host, int* port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_in address = Address(host, 0);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  if (port != nullptr)
    *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

UdpSender::UdpSender(const std::string& sourceHost) : fd_(BoundUdpSocket(sourceHost, nullptr)) {}

UdpSender::~UdpSender() {
  if (fd_ >= 0)
    close(fd_);
}

bool UdpSender::SendTo(int port, std::string_view bytes, const std::string& host) {
  const sockaddr_in target = Address(host, port);
  return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                sizeof target) == static_cast<ssize_t>(bytes.size());
}

int UnusedUdpPort() {
  int port = 0;
  const int fd = BoundUdpSocket("127.0.0.1", &port);
  if (fd >= 0)
    close(fd);
  return port;
}

UdpPortHolder::UdpPortHolder() {
  fd_ = BoundUdpSocket("0.0.0.0", &port_);
}

UdpPortHolder::~UdpPortHolder() {
  if (fd_ >= 0)
    close(fd_);
}

}  // namespace ovtest
