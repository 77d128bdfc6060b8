/*
 * Gives the simulator tests their tools: readers of /proc for a process's descriptors, memory and
 * CPU time, a TCP client that ends each message with a NUL and splits what it receives at each
 * NUL, builders of set_config_req requests printed by cJSON, a spawned simulator with standard
 * output and standard error on pipes, and a UDP socket that keeps the newest datagram of each
 * sender. Received bytes past the last handed-out message stay in buffered_ for the next call.
 * Timeouts are turned into absolute end points, and MillisecondsLeft converts them back for each
 * poll, so a loop of several polls shares one deadline.
 */
#include "sim/sim_test_support.h"

#include <arpa/inet.h>
#include <cjson/cJSON.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "common/sim_process.h"
#include "common/wait.h"

extern char** environ;

namespace ovtest {
namespace {

using Clock = std::chrono::steady_clock;

// A host inet_pton cannot parse records a non-fatal failure, and the address is returned with its
// port set anyway.
sockaddr_in LoopbackAddress(const std::string& host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  EXPECT_EQ(inet_pton(AF_INET, host.c_str(), &address.sin_addr), 1) << host;
  return address;
}

int MillisecondsLeft(Clock::time_point end) {
  // Rounding up keeps 0.3 ms left as 1 ms instead of 0, which would make poll return at once; a
  // passed deadline gives 0, so poll only checks.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for fd to become readable until end; false when the time ran out.
bool WaitReadable(int fd, Clock::time_point end) {
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, MillisecondsLeft(end));
    // After a signal the wait goes on with the time left until the same end, so interruptions
    // never lengthen it.
    if (ready < 0 && errno == EINTR)
      continue;
    return ready > 0;
  }
}

// Takes ownership of request and deletes it; a failed print gives "".
std::string PrintRequest(cJSON* request) {
  char* printed = cJSON_Print(request);
  std::string text = printed != nullptr ? printed : "";
  cJSON_free(printed);
  cJSON_Delete(request);
  return text;
}

cJSON* Envelope(int seq) {
  cJSON* request = cJSON_CreateObject();
  cJSON_AddItemToObject(request, "type", cJSON_CreateString("set_config_req"));
  cJSON_AddItemToObject(request, "version", cJSON_CreateString("1.0"));
  cJSON_AddItemToObject(request, "seq", cJSON_CreateNumber(seq));
  return request;
}

}  // namespace

// ---- /proc -----------------------------------------------------------------------------

namespace {

// Numbers of the entries in /proc/PID/fd; *ok is false only when the folder cannot be opened, for
// example once the process is gone, while an error during the listing ends it with the numbers
// found so far.
std::set<int> DescriptorNumbers(pid_t pid, bool* ok) {
  std::set<int> numbers;
  std::error_code error;
  std::filesystem::directory_iterator entries("/proc/" + std::to_string(pid) + "/fd", error);
  *ok = !error;
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
    numbers.insert(std::atoi(entries->path().filename().c_str()));
  return numbers;
}

}  // namespace

std::unique_ptr<SimProcess> StartWithoutQuarantine(const std::vector<std::string>& args) {
  const char* old = getenv("ASAN_OPTIONS");
  const std::string saved = old != nullptr ? old : "";
  // Appends to any existing options with a ':' separator, so "detect_leaks=1" becomes
  // "detect_leaks=1:quarantine_size_mb=0"; the variable is set only while the SimProcess is
  // constructed and is restored or removed afterwards.
  setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
  auto sim = std::make_unique<SimProcess>(args);
  if (old != nullptr)
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
  return sim;
}

int OpenDescriptors(pid_t pid) {
  bool ok = false;
  const std::set<int> numbers = DescriptorNumbers(pid, &ok);
  return ok ? static_cast<int>(numbers.size()) : -1;
}

// The first gap in the set: descriptors {0, 1, 2, 4} give 3. When the folder cannot be read, the
// empty set makes the loop stop at 0, but -1 is returned.
int LowestFreeDescriptor(pid_t pid) {
  bool ok = false;
  const std::set<int> numbers = DescriptorNumbers(pid, &ok);
  int lowest = 0;
  while (numbers.count(lowest) != 0)
    ++lowest;
  return ok ? lowest : -1;
}

// Matches the field at the start of a line, e.g. "VmRSS:"; atol skips the blanks after the colon
// and stops at " kB". A missing file or field gives -1.
long MemoryKib(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(prefix, 0) == 0)
      return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

// A missing file leaves text empty, so no ')' is found and -1 is returned; fields absent from a
// short line stay 0.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; the fields after it are plain.
  const size_t name_end = text.rfind(')');
  if (name_end == std::string::npos)
    return -1;
  std::istringstream fields(text.substr(name_end + 1));
  std::string field;
  long ticks[2] = {0, 0};
  // utime and stime are fields 14 and 15; the first one after ")" is field 3.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number >= 14)
      ticks[number - 14] = std::atol(field.c_str());
  }
  // Clock ticks over ticks per second: 250 user plus 50 system ticks at 100 a second give 3.0 s.
  return static_cast<double>(ticks[0] + ticks[1]) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// ---- TerminalClient ------------------------------------------------------------------

TerminalClient::TerminalClient(const std::string& host, int port) {
  // On any failure fd_ stays -1, so Connected() is false and the receiving methods return at once.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = LoopbackAddress(host, port);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ADD_FAILURE() << "cannot connect to " << host << ":" << port << ": " << strerror(errno);
    if (fd >= 0)
      close(fd);
    return;
  }
  const int on = 1;
  // Nagle off, so each Send leaves at once instead of waiting to be joined with later bytes.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  fd_ = fd;
}

TerminalClient::~TerminalClient() {
  if (fd_ >= 0)
    close(fd_);
}

void TerminalClient::Send(std::string_view bytes) {
  ASSERT_TRUE(Connected());
  // MSG_NOSIGNAL makes a send to a connection the terminal closed fail with EPIPE instead of
  // raising SIGPIPE in the test binary; a partial send fails the assertion and is not retried.
  const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  ASSERT_EQ(sent, static_cast<ssize_t>(bytes.size())) << strerror(errno);
}

void TerminalClient::SendMessage(std::string_view text) {
  Send(Framed(text));
}

void TerminalClient::ShutdownSending() {
  ASSERT_TRUE(Connected());
  ASSERT_EQ(shutdown(fd_, SHUT_WR), 0) << strerror(errno);
}

std::optional<std::string> TerminalClient::ReceiveMessage(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    // Buffered bytes are searched first, so several messages that came in one chunk are handed out
    // one per call: buffered "a\0b" returns "a" and keeps "b".
    const size_t nul = buffered_.find('\0');
    if (nul != std::string::npos) {
      std::string message = buffered_.substr(0, nul);
      buffered_.erase(0, nul + 1);
      return message;
    }
    const std::string chunk = ReceiveChunk(std::chrono::milliseconds(MillisecondsLeft(end)));
    // A timeout or a close ends the wait; an unfinished message stays in buffered_.
    if (chunk.empty())
      return std::nullopt;
    buffered_ += chunk;
  }
}

std::string TerminalClient::ReceiveChunk(std::chrono::milliseconds deadline) {
  // Timeout, close (recv gives 0) and a receive error all give an empty string, so callers cannot
  // tell them apart.
  if (fd_ < 0 || !WaitReadable(fd_, Clock::now() + deadline))
    return {};
  char buffer[65536];
  ssize_t count;
  do {
    count = recv(fd_, buffer, sizeof buffer, 0);
  } while (count < 0 && errno == EINTR);
  return count > 0 ? std::string(buffer, static_cast<size_t>(count)) : std::string();
}

bool TerminalClient::WaitForClose(std::string* before, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  // Bytes already buffered go first so that *before keeps the order they arrived in.
  before->append(buffered_);
  buffered_.clear();
  while (fd_ >= 0 && WaitReadable(fd_, end)) {
    char buffer[4096];
    const ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return true;  // closed (or reset) by the terminal
    before->append(buffer, static_cast<size_t>(count));
  }
  return false;
}

bool TerminalClient::AnythingArrivesWithin(std::chrono::milliseconds window) {
  // Buffered bytes count as arrived, and poll reports a closed connection as readable, so a close
  // also gives true.
  return !buffered_.empty() || (fd_ >= 0 && WaitReadable(fd_, Clock::now() + window));
}

std::string Framed(std::string_view text) {
  std::string framed(text);
  framed.push_back('\0');
  return framed;
}

std::string MacAnswer(int seq) {
  return R"({"type":"set_config_rsp","seq":)" + std::to_string(seq) +
         R"(,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"})";
}

std::string Exchange(TerminalClient& client, std::string_view request) {
  client.SendMessage(request);
  // A missing answer becomes "", which differs from any non-empty expected text.
  return client.ReceiveMessage().value_or("");
}

int TryConnect(const std::string& host, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return errno;
  const sockaddr_in address = LoopbackAddress(host, port);
  const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // errno is taken before close, which could change it.
  const int error = result == 0 ? 0 : errno;
  close(fd);
  return error;
}

std::string CommandRequest(const char* cmd, int seq) {
  cJSON* request = Envelope(seq);
  cJSON_AddItemToObject(request, "cmd", cJSON_CreateString(cmd));
  return PrintRequest(request);
}

// The parsed config is owned by data, and data by the request, so PrintRequest frees all of them;
// a text that is not a JSON object still fails the test.
std::string SetConfigRequest(const char* config_json, int seq) {
  cJSON* config = cJSON_Parse(config_json);
  EXPECT_TRUE(cJSON_IsObject(config)) << config_json;
  cJSON* data = cJSON_CreateObject();
  cJSON_AddItemToObject(data, "config", config);
  cJSON* request = Envelope(seq);
  cJSON_AddItemToObject(request, "data", data);
  return PrintRequest(request);
}

// ---- CapturedSim ---------------------------------------------------------------------

CapturedSim::CapturedSim(const std::vector<std::string>& args) {
  const std::string path = SimPath();
  // A copy, because argv needs mutable char pointers; it must live until posix_spawn has run.
  std::vector<std::string> arguments(args);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (std::string& arg : arguments)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  int out[2];
  int err[2];
  // O_CLOEXEC keeps the read ends out of the child; dup2 onto descriptors 1 and 2 clears the flag
  // on those copies, so only they stay open in the child.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2: " << strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  // Every descriptor above standard error is closed in the child, the original pipe ends included.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  const int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends so that reads see end of file once the child exits; otherwise
  // ReadSome would wait out the whole deadline.
  close(out[1]);
  close(err[1]);
  out_fd_ = out[0];
  err_fd_ = err[0];
  if (spawned != 0) {
    // With pid_ -1, Finish returns status_ (-1) and the destructor kills nothing.
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << path << ": " << strerror(spawned);
  }
}

CapturedSim::~CapturedSim() {
  // Only a child whose status Finish has not yet taken is killed and reaped.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0)
    close(out_fd_);
  if (err_fd_ >= 0)
    close(err_fd_);
}

// Reads whatever one of the outputs has; false when both ended or the time ran out.
bool CapturedSim::ReadSome(Clock::time_point end) {
  // poll ignores entries with a negative descriptor, so a stream already at its end drops out.
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (out_fd_ < 0 && err_fd_ < 0)
    return false;
  const int ready = poll(fds, 2, MillisecondsLeft(end));
  // An interrupted poll returns true so the caller's loop simply polls again.
  if (ready < 0 && errno == EINTR)
    return true;
  if (ready <= 0)
    return false;
  int* fd_of[2] = {&out_fd_, &err_fd_};
  std::string* text_of[2] = {&out_, &err_};
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || fds[i].revents == 0)
      continue;
    char buffer[4096];
    const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
    if (count > 0) {
      text_of[i]->append(buffer, static_cast<size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      close(*fd_of[i]);
      *fd_of[i] = -1;
    }
  }
  return true;
}

bool CapturedSim::WaitForStdoutLines(int lines) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  // Newlines are counted over everything captured so far, so lines read during earlier calls count
  // too.
  while (std::count(out_.begin(), out_.end(), '\n') < lines) {
    if (!ReadSome(end))
      return false;
  }
  return true;
}

bool CapturedSim::WaitForStderr(const std::string& text) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (err_.find(text) == std::string::npos) {
    if (!ReadSome(end))
      return false;
  }
  return true;
}

std::string CapturedSim::Host() const {
  const size_t start = out_.find("listening ");
  // When "listening " is missing, start is npos and this find also gives npos, so the check below
  // covers both.
  const size_t colon = out_.find(':', start);
  if (start == std::string::npos || colon == std::string::npos)
    return "";
  return out_.substr(start + 10, colon - start - 10);
}

int CapturedSim::Port() const {
  const size_t start = out_.find("listening ");
  const size_t colon = out_.find(':', start);
  return start == std::string::npos || colon == std::string::npos
             ? 0
             : std::atoi(out_.c_str() + colon + 1);
}

int CapturedSim::Finish() {
  // A status already taken is returned again; without a started child this is -1.
  if (pid_ <= 0 || status_ >= 0)
    return status_;
  const auto end = Clock::now() + std::chrono::seconds(10);
  // Reads until both pipes end or 10 s pass; the wait for the exit below gets only what is left of
  // those 10 s.
  while (ReadSome(end)) {
  }
  int status = 0;
  bool ended = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                         std::chrono::milliseconds(MillisecondsLeft(end)));
  if (!ended) {
    ADD_FAILURE() << "ovterminal-sim did not end within 10 s; killing it";
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  // Exit code 2 gives 2; death by SIGKILL (9) gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

AnnouncementCatcher::AnnouncementCatcher() {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // Thousands of terminals announce within a second.
  const int size = 8 << 20;
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
  port_ = ntohs(address.sin_port);
}

AnnouncementCatcher::~AnnouncementCatcher() {
  close(fd_);
}

bool AnnouncementCatcher::Collect() {
  bool any = false;
  pollfd waiting{fd_, POLLIN, 0};
  // The first poll waits up to 50 ms and later ones not at all, so the queue is drained and the
  // call returns once it is empty.
  for (int wait = 50; poll(&waiting, 1, wait) > 0; wait = 0) {
    char buffer[2048];
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t count =
        recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length);
    if (count < 0)
      break;
    // A newer datagram replaces the earlier one of the same sender; UDP cuts datagrams longer than
    // the 2048-byte buffer.
    last_[ntohl(sender.sin_addr.s_addr)] = std::string(buffer, static_cast<size_t>(count));
    any = true;
  }
  return any;
}

std::string AnnouncementCatcher::Last(const std::string& host) const {
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1)
    return "";
  // Keys are in host byte order, as Collect stores them.
  auto it = last_.find(ntohl(address.s_addr));
  return it == last_.end() ? "" : it->second;
}

namespace {
std::string Dotted(uint32_t ip) {
  in_addr address{htonl(ip)};
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}
}  // namespace

std::string AnnouncementCatcher::FirstSender() const {
  return last_.empty() ? "" : Dotted(last_.begin()->first);
}

std::string AnnouncementCatcher::LastSender() const {
  return last_.empty() ? "" : Dotted(last_.rbegin()->first);
}

}  // namespace ovtest
