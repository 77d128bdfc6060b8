/*
 * Test-side sockets and process probes. Small helpers hide the platform differences: Windows keeps
 * SOCKET handles as int, and POSIX opens descriptors close-on-exec. PeerConnection owns one
 * connected TCP descriptor and a receive buffer that ReadBytes and ReadMessage share, so bytes
 * read past one request wait for the next call. LoopbackListener binds, listens and reads back its
 * real port with getsockname. The UDP classes get their descriptors from BoundUdpSocket, and the
 * last helpers inspect the kernel's TCP table and this process's descriptors.
 */
#include "common/loopback.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h.
#include <iphlpapi.h>
#include <windows.h>

#include <vector>

#include "support/socket_platform.h"
#else
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace ovtest {
namespace {

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
// The helpers keep sockets as int: Windows handles fit in 32 bits, even in a
// 64-bit process, so the value survives the round trip.
SOCKET S(int fd) {
  // A negative int maps back to INVALID_SOCKET, and Fd maps INVALID_SOCKET to -1, so -1 means no
  // socket on both platforms.
  return fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(fd);
}
int Fd(SOCKET s) {
  return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
int NewSocket(int type) {
  ovsock::EnsureStarted();
  return Fd(socket(AF_INET, type, 0));
}
void CloseFd(int fd) {
  closesocket(S(fd));
}
int PollIn(int fd, int timeoutMs) {
  WSAPOLLFD entry{S(fd), POLLRDNORM, 0};
  return WSAPoll(&entry, 1, timeoutMs);
}
// Windows send raises no SIGPIPE, so it needs no flag. MSG_NOSIGNAL makes a send to a closed peer
// return an error instead of ending the test process.
constexpr int kNoSignal = 0;
int AcceptFd(int fd) {
  return Fd(accept(S(fd), nullptr, nullptr));
}
#else
int NewSocket(int type) {
  // SOCK_CLOEXEC keeps the test's sockets out of any program the test spawns.
  return socket(AF_INET, type | SOCK_CLOEXEC, 0);
}
void CloseFd(int fd) {
  close(fd);
}
int PollIn(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, timeoutMs);
}
constexpr int kNoSignal = MSG_NOSIGNAL;
int AcceptFd(int fd) {
  return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}
#endif

// The result is clamped at 0 because poll waits forever on a negative timeout. Once the deadline
// has passed, each poll only checks and returns.
int MillisecondsLeft(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

sockaddr_in Address(const std::string& host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  return address;
}

int BoundUdpSocket(const std::string& host, int* port) {
  const int fd = NewSocket(SOCK_DGRAM);
  if (fd < 0)
    return -1;
  // Port 0 lets the system choose, and getsockname then reads back the port it picked.
  sockaddr_in address = Address(host, 0);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    CloseFd(fd);
    return -1;
  }
  if (port != nullptr)
    *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

// Turning Nagle off lets each Send leave at once instead of merging with the next one, which lets
// a test control how bytes are cut into segments. An invalid fd (-1 from a failed accept) is
// skipped.
PeerConnection::PeerConnection(int fd) : fd_(fd) {
  int on = 1;
  if (fd_ >= 0)
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

// The moved-from object keeps -1, so its destructor closes nothing.
PeerConnection::PeerConnection(PeerConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffered_(std::move(other.buffered_)) {}

PeerConnection& PeerConnection::operator=(PeerConnection&& other) noexcept {
  if (this != &other) {
    // This object's own socket is closed before it takes the other's; the self-move check keeps it
    // from closing the socket it is about to keep.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    buffered_ = std::move(other.buffered_);
  }
  return *this;
}

PeerConnection::~PeerConnection() {
  Close();
}

bool PeerConnection::Send(std::string_view bytes) {
  size_t done = 0;
  // send may take only part of the bytes, so the loop resumes at done. EINTR retries the call, and
  // 0 or any other error gives false.
  while (done < bytes.size()) {
    const auto sent =
        send(fd_, bytes.data() + done, static_cast<int>(bytes.size() - done), kNoSignal);
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent <= 0)
      return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

std::string PeerConnection::ReadBytes(size_t count, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  // Bytes left in buffered_ count first. Polling uses the time still left, and a timeout, a peer
  // close (recv 0) or an error ends the loop early. For example, with 3 bytes buffered, count 10,
  // and a peer that sends 4 and closes, the call returns 7 bytes.
  while (buffered_.size() < count && fd_ >= 0) {
    if (PollIn(fd_, MillisecondsLeft(end)) <= 0)
      break;
    char chunk[65536];
    const auto got = recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0)
      break;
    buffered_.append(chunk, static_cast<size_t>(got));
  }
  // substr takes at most count bytes, and erasing exactly that many keeps any surplus for the next
  // read.
  std::string out = buffered_.substr(0, count);
  buffered_.erase(0, out.size());
  return out;
}

std::string PeerConnection::ReadMessage(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    // The buffer is checked before waiting, so a message that arrived together with an earlier one
    // is returned without another recv. For example, "ab\0cd" yields "ab" and leaves "cd".
    size_t nul = buffered_.find('\0');
    if (nul != std::string::npos) {
      std::string message = buffered_.substr(0, nul);
      // nul + 1 also drops the terminator.
      buffered_.erase(0, nul + 1);
      return message;
    }
    if (fd_ < 0)
      return {};
    if (PollIn(fd_, MillisecondsLeft(end)) <= 0)
      return {};
    char chunk[65536];
    const auto got = recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0)
      return {};
    buffered_.append(chunk, static_cast<size_t>(got));
  }
}

void PeerConnection::Close() {
  if (fd_ >= 0)
    CloseFd(fd_);
  fd_ = -1;
}

// SO_REUSEADDR lets a fixed port be bound again while an earlier connection on it is still in
// TIME_WAIT. If bind or listen fails, fd_ becomes -1 and port_ stays 0.
LoopbackListener::LoopbackListener(const std::string& host, int port, int backlog) : host_(host) {
  fd_ = NewSocket(SOCK_STREAM);
  int on = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address = Address(host, port);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd_, backlog) != 0) {
    Close();
    return;
  }
  socklen_t size = sizeof address;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
  Close();
}

std::string LoopbackListener::Url() const {
  return "tcp://" + host_ + ":" + std::to_string(port_);
}

PeerConnection LoopbackListener::Accept(std::chrono::milliseconds deadline) {
  if (fd_ < 0)
    return PeerConnection();
  // Both a timeout and a failed accept (-1) give an invalid PeerConnection.
  if (PollIn(fd_, static_cast<int>(deadline.count())) <= 0)
    return PeerConnection();
  return PeerConnection(AcceptFd(fd_));
}

void LoopbackListener::Close() {
  if (fd_ >= 0)
    CloseFd(fd_);
  fd_ = -1;
}

// The port is free only at the moment the probe closes; anything may take it afterwards.
int UnusedPort(const std::string& host) {
  LoopbackListener probe(host);
  return probe.Port();
}

#ifdef _WIN32
bool HasConnectInProgressTo(int remotePort) {
  ULONG size = 0;
  // The first call, with no buffer, only reports the size needed. The 4096 spare bytes leave room
  // for rows that appear before the second call.
  GetTcpTable(nullptr, &size, FALSE);
  std::vector<char> memory(size + 4096);
  size = static_cast<ULONG>(memory.size());
  auto* table = reinterpret_cast<MIB_TCPTABLE*>(memory.data());
  if (GetTcpTable(table, &size, FALSE) != NO_ERROR)
    return false;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_TCPROW& row = table->table[i];
    // dwRemotePort holds the port in network byte order in its low 16 bits.
    if (ntohs(static_cast<u_short>(row.dwRemotePort)) == remotePort &&
        row.dwState == MIB_TCP_STATE_SYN_SENT)
      return true;
  }
  return false;
}

// Sockets are handles there: the handles this process holds stand in for them.
int OpenFileDescriptorCount() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return static_cast<int>(count);
}
#else
bool HasConnectInProgressTo(int remotePort) {
  // Each row holds a slot number, local address:port, remote address:port and state, all in hex.
  // The header row does not match the sscanf pattern, so it is skipped.
  FILE* table = fopen("/proc/net/tcp", "r");
  if (table == nullptr)
    return false;
  char line[512];
  bool found = false;
  while (!found && fgets(line, sizeof line, table)) {
    unsigned localAddress, localPort, remoteAddress, port, state;
    if (sscanf(line, " %*d: %x:%x %x:%x %x", &localAddress, &localPort, &remoteAddress, &port,
               &state) == 5) {
      found = static_cast<int>(port) == remotePort && state == 0x02;  // TCP_SYN_SENT
    }
  }
  fclose(table);
  return found;
}

int OpenFileDescriptorCount() {
  int count = 0;
  // Each entry except "." and ".." is one open descriptor; 0 is returned when the directory cannot
  // be opened.
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.')
        ++count;
    }
    closedir(dir);
    --count;  // the directory stream itself
  }
  return count;
}

#endif

// A failed bind leaves fd_ at -1, so Valid() is false.
UdpSender::UdpSender(const std::string& sourceHost) : fd_(BoundUdpSocket(sourceHost, nullptr)) {}

UdpSender::~UdpSender() {
  if (fd_ >= 0)
    CloseFd(fd_);
}

bool UdpSender::SendTo(int port, std::string_view bytes, const std::string& host) {
  const sockaddr_in target = Address(host, port);
  // Success requires the whole datagram to be accepted in one sendto.
  return sendto(fd_, bytes.data(), static_cast<int>(bytes.size()), 0,
                reinterpret_cast<const sockaddr*>(&target),
                sizeof target) == static_cast<int>(bytes.size());
}

#ifdef _WIN32
bool RunningUnderWine() {
  // Only wine's ntdll exports wine_get_version, so finding that export marks a wine run.
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#endif

int UnusedUdpPort() {
  int port = 0;
  const int fd = BoundUdpSocket("127.0.0.1", &port);
  if (fd >= 0)
    CloseFd(fd);
  // The result is 0 when binding failed.
  return port;
}

UdpPortHolder::UdpPortHolder() {
  fd_ = BoundUdpSocket("0.0.0.0", &port_);
}

UdpPortHolder::~UdpPortHolder() {
  if (fd_ >= 0)
    CloseFd(fd_);
}

}  // namespace ovtest
