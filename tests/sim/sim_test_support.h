// What the simulator's tests need besides SimProcess: a plain loopback TCP client
// that speaks the NUL framing, requests printed the way the tool prints them, and
// a way to run the simulator with both outputs captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovtest {

inline constexpr std::chrono::milliseconds kAnswerDeadline{10000};

// What /proc tells about a running process (the simulator's resources).
// Open descriptors; -1 when the process is gone.
int OpenDescriptors(pid_t pid);
// The lowest descriptor number the process does not use: with RLIMIT_NOFILE set to
// it, the process can open nothing more.
int LowestFreeDescriptor(pid_t pid);
// A "Vm..." line of /proc/PID/status in KiB ("VmRSS", "VmHWM" for the peak); -1 when missing.
long MemoryKib(pid_t pid, const char* field);
// User plus system CPU time so far, in seconds; -1 when unknown.
double CpuSeconds(pid_t pid);

class SimProcess;

// Starts the simulator with AddressSanitizer's quarantine off (in a sanitizer build;
// elsewhere the variable means nothing): freed memory it holds back would count as
// resident, where a test wants to see what the simulator keeps.
std::unique_ptr<SimProcess> StartWithoutQuarantine(const std::vector<std::string>& args);

// A TCP connection to a simulated terminal, owned by the test.
class TerminalClient {
 public:
  // Connects (Nagle off). Fails the test when the connection is refused.
  TerminalClient(const std::string& host, int port);
  ~TerminalClient();
  TerminalClient(const TerminalClient&) = delete;
  TerminalClient& operator=(const TerminalClient&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // The bytes in one send call, so they leave as one segment.
  void Send(std::string_view bytes);
  // text and its NUL, in one send call.
  void SendMessage(std::string_view text);
  // Tells the terminal that nothing more will be sent (half close).
  void ShutdownSending();
  // The next message without its NUL; nullopt when the deadline passes or the
  // terminal closes the connection first.
  std::optional<std::string> ReceiveMessage(std::chrono::milliseconds deadline = kAnswerDeadline);
  // The bytes of one receive call; empty when the deadline passes or on close.
  std::string ReceiveChunk(std::chrono::milliseconds deadline = kAnswerDeadline);
  // True when the terminal closes the connection before the deadline; the bytes
  // that came before the close are appended to *before.
  bool WaitForClose(std::string* before, std::chrono::milliseconds deadline = kAnswerDeadline);
  // Whether any byte (or the close) arrives within window: used to show that nothing does.
  bool AnythingArrivesWithin(std::chrono::milliseconds window);

 private:
  int fd_ = -1;
  std::string buffered_;  // received bytes after the last message handed out
};

// text and its NUL: one message on the wire.
std::string Framed(std::string_view text);

// The readmac answer of the terminal on 127.0.0.1 to a request with this seq.
std::string MacAnswer(int seq);

// Sends one request and returns the next message (empty when none came).
std::string Exchange(TerminalClient& client, std::string_view request);

// 0 when a connection to host:port is accepted (it is closed again right away),
// otherwise the errno of the attempt (ECONNREFUSED while nothing listens).
int TryConnect(const std::string& host, int port);

// {"type":"set_config_req","version":"1.0","seq":seq,"cmd":cmd}, printed with
// cJSON_Print (tabs, one member per line) like the tool prints it.
std::string CommandRequest(const char* cmd, int seq);
// {"type":"set_config_req","version":"1.0","seq":seq,"data":{"config":<config_json>}},
// printed the same way. config_json is the text of a JSON object.
std::string SetConfigRequest(const char* config_json, int seq);

// The simulator with its standard output and standard error both captured.
class CapturedSim {
 public:
  explicit CapturedSim(const std::vector<std::string>& args);
  ~CapturedSim();  // kills a simulator that is still running
  CapturedSim(const CapturedSim&) = delete;
  CapturedSim& operator=(const CapturedSim&) = delete;

  pid_t Pid() const { return pid_; }
  // Reads output until standard output holds `lines` newline characters or 10 s passed.
  bool WaitForStdoutLines(int lines);
  // Reads output until standard error holds text or 10 s passed.
  bool WaitForStderr(const std::string& text);
  // Host and port of the first "listening HOST:PORT" line ("", 0 before it came).
  std::string Host() const;
  int Port() const;
  // Reads both outputs to their end (10 s at most, then SIGKILL) and returns the
  // exit status: the exit code, or 128 + signal number.
  int Finish();
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  bool ReadSome(std::chrono::steady_clock::time_point end);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  int status_ = -1;
};

// A UDP socket on 127.0.0.1 that collects announcements by sender address.
class AnnouncementCatcher {
 public:
  AnnouncementCatcher();
  ~AnnouncementCatcher();
  AnnouncementCatcher(const AnnouncementCatcher&) = delete;
  AnnouncementCatcher& operator=(const AnnouncementCatcher&) = delete;

  int Port() const { return port_; }
  // Takes in what has arrived (waiting a little for the first datagram); true
  // when something did.
  bool Collect();
  // The last announcement from host ("127.0.0.9"), or "".
  std::string Last(const std::string& host) const;
  // How many sender addresses were heard.
  size_t Senders() const { return last_.size(); }
  // The lowest and highest sender address heard, as "127.0.0.9" (empty before any).
  std::string FirstSender() const;
  std::string LastSender() const;

 private:
  int fd_ = -1;
  int port_ = 0;
  std::map<uint32_t, std::string> last_;  // by address in host byte order
};

}  // namespace ovtest
