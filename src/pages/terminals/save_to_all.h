// Bulk server configuration: the page's "save server config to select
// devices" and ovconfigctl's save-server. A run visits terminals one after the
// other (or several at once for ovconfigctl --jobs), each over a connection of
// its own that is not the main session's: connect, send the request, judge the
// answer, optionally send the reboot command, close. Every answer wait is
// bounded, and an answer is read up to its NUL however it is cut into
// segments, so no terminal can hold a run for ever.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/request.h"
#include "support/ov_ipc.h"
#include "support/ov_thread.h"

// Room the handler has for the two boxes' texts; longer texts are refused.
inline constexpr size_t kServerIpRoom = 31;
inline constexpr size_t kServerPortRoom = 5;
// An answer is read up to its NUL, at most this many bytes.
inline constexpr size_t kBulkAnswerBytes = 255;
// How long a visit waits for each answer; an expired wait counts as none.
inline constexpr std::chrono::milliseconds kBulkAnswerTimeout{3000};

// The reboot command, sent unchanged (64 characters and the NUL).
inline constexpr std::string_view kBulkRebootCommand =
    R"({"type":"set_config_req","version":"1.0","seq":1,"cmd":"reboot"})";

// The refusals of the button ("server port is invalid" is the configuration
// page's kInvalidServerPort).
inline constexpr const char* kSaveToAllRunning = "save to all is running!";
inline constexpr const char* kServerIpTooLong = "server IP is too long (at most 31 characters)";

// The port as the handler reads box 1002's text: leading blanks, an optional
// sign, then digits up to the first non-digit ("00080" is 80). nullopt unless
// it is 1 to 65535; a text longer than the box's 5 characters is refused too.
std::optional<int> ReadServerPort(std::u16string_view text);

// The printed set-config request that sets a terminal's server:
// {"type":"set_config_req","version":"1.0","seq":n,"data":{"config":
// {"server_port":port,"server_ip":serverIp}}}; seq from counter. Empty when
// cJSON cannot build it (the counter then does not move).
std::string BuildBulkSetConfigRequest(std::string_view serverIp, int port,
                                      SequenceCounter& counter);

// Whether a bulk answer (its text up to the first NUL) reports success: it
// parses as a JSON object whose first member named "type" (any case) is the
// string "set_config_rsp" exactly, and whose "code" (any case) is success by
// SetConfigCodeIsSuccess.
bool SetConfigAnswerIsSuccess(std::string_view answer);

// The log lines, with the terminal's address in them.
enum class SaveToAllLine {
  ConnectSuccess,
  ConnectFailed,
  SetConfigSuccess,
  SetConfigFailed,
  DisconnectSuccess
};
std::string SaveToAllLogLine(SaveToAllLine line, std::string_view deviceIp);

// What the button hands to the worker; the same request text goes to every terminal.
struct SaveToAllJob {
  std::vector<std::string> deviceIps;  // top row first; an address may carry ":PORT"
  bool reboot = false;
  std::string request;
};

// The button's checks and the job, in the handler's order: the port, the
// server IP's length, a run already going; only then is the request built
// (the counter moves) and the job made, also with no terminal ticked.
struct SaveToAllPress {
  const char* refusal = nullptr;  // the message to show, or nullptr
  SaveToAllJob job;               // when not refused
};
SaveToAllPress PrepareSaveToAll(std::u16string_view serverIp, std::u16string_view portText,
                                bool reboot, std::vector<std::string> deviceIps, bool running,
                                SequenceCounter& counter);

// How one terminal's visit ended.
enum class TerminalResult {
  Success,        // its answer reported success
  Failed,         // an answer came that did not
  NoAnswer,       // nothing came within the time, or the terminal closed first
  ConnectFailed,  // no connection
};
// "success", "failed", "no answer", "connect failed".
const char* TerminalResultText(TerminalResult result);

struct SaveToAllSummary {
  size_t success = 0, failed = 0, noAnswer = 0, connectFailed = 0;
  size_t Visited() const { return success + failed + noAnswer + connectFailed; }
};

struct SaveToAllSettings {
  std::chrono::milliseconds answerTimeout = kBulkAnswerTimeout;
  // Terminals visited at once (1 for the page).
  int jobs = 1;
  // Off: each line is logged when it happens (the page). On: a terminal's lines
  // are logged together once its visit ends, so lines of terminals visited at
  // once never interleave.
  bool groupLinesPerTerminal = false;
  // Off: no "[save to all]" lines, only the results (set-config to several terminals).
  bool logLines = true;
};

struct SaveToAllHooks {
  // A text for the log; called from the run's threads, never at the same time.
  std::function<void(std::string_view text)> log;
  // After a terminal's last line, from the run's threads, never at the same time.
  std::function<void(const std::string& deviceIp, TerminalResult result)> terminalDone;
};

// Stops a run from another thread: no new visit starts, and the connect or
// answer wait in progress gives up at once.
class SaveToAllStop {
 public:
  void Request();
  bool Requested() const { return requested_.load(); }
  // A visit's endpoint, interrupted on Request; false when a stop came first.
  bool Track(ov_ipc* endpoint);
  void Untrack(ov_ipc* endpoint);

 private:
  std::atomic<bool> requested_{false};
  std::mutex lock_;
  std::vector<ov_ipc*> active_;
};

// Visits every terminal of the job, in order (with jobs > 1, each thread takes
// the next terminal not yet taken), on the calling thread and jobs - 1 more,
// and returns when all are done or the stop was requested.
SaveToAllSummary RunSaveToAll(const SaveToAllJob& job, const SaveToAllSettings& settings,
                              const SaveToAllHooks& hooks, SaveToAllStop& stop);

// One run at a time on a thread of its own. The running flag is set from Start
// until the run's thread function returns.
class SaveToAllWorker {
 public:
  using Finished = std::function<void(const SaveToAllSummary&)>;

  SaveToAllWorker();
  ~SaveToAllWorker();  // Stop
  SaveToAllWorker(const SaveToAllWorker&) = delete;
  SaveToAllWorker& operator=(const SaveToAllWorker&) = delete;

  bool Running() const { return thread_.running.load() != 0; }
  // Starts the run; false (nothing started) while one is running. finished is
  // called on the run's thread when it ends.
  bool Start(SaveToAllJob job, SaveToAllSettings settings, SaveToAllHooks hooks,
             Finished finished = {});
  // Stops the run in progress, if any, and joins its thread.
  void Stop();
  // Waits for the run's thread to end.
  void Join();

 private:
  struct Run;
  static void ThreadMain(void* run);

  std::unique_ptr<Run> run_;
  ov_thread thread_;
};
