// The page's "save server config to select devices" on the terminal engine:
// the button's checks and job, and the "[save to all]" lines and result
// words, rendered from the engine's events and outcomes. A run visits the
// ticked terminals one after the other, each over a connection of its own:
// connect, send the request, judge the answer, optionally send the reboot
// command, close (see engine/terminal_engine.h for the bounded waits).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/server_setting.h"
#include "engine/terminal_engine.h"
#include "session/request.h"

// The button's refusal while a run is going (the address and port refusals
// are the engine's: kInvalidServerPort, kServerIpTooLong, kInvalidServerIp).
inline constexpr const char* kSaveToAllRunning = "save to all is running!";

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
// server IP's length and form (CheckServerSetting), a run already going; only then is the request
// built (the counter moves) and the job made, also with no terminal ticked. The boxes' texts come
// as UTF-8.
struct SaveToAllPress {
  const char* refusal = nullptr;  // the message to show, or nullptr
  SaveToAllJob job;               // when not refused
};
SaveToAllPress PrepareSaveToAll(std::string_view serverIp, std::string_view portText, bool reboot,
                                std::vector<std::string> deviceIps, bool running,
                                SequenceCounter& counter);

// How the lines name one terminal's outcome: a request that never got out
// whole, or a terminal that closed first, counts as no answer.
enum class TerminalResult {
  Success,        // its answer reported success
  Failed,         // an answer came that did not
  NoAnswer,       // nothing came within the time, or the terminal closed first
  ConnectFailed,  // no connection
};
TerminalResult ResultOf(Outcome outcome);
// "success", "failed", "no answer", "connect failed".
const char* TerminalResultText(TerminalResult result);

struct SaveToAllSummary {
  size_t success = 0, failed = 0, noAnswer = 0, connectFailed = 0;
  size_t Visited() const { return success + failed + noAnswer + connectFailed; }
};
SaveToAllSummary Summarize(const EngineRun& run);

struct SaveToAllSettings {
  std::chrono::milliseconds answerTimeout = kEngineAnswerTimeout;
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

using SaveToAllStop = EngineStop;

// The engine's events rendered as the run's lines and results: each line when
// it happens, or a terminal's lines together once its visit ends.
EngineEvents SaveToAllEvents(const SaveToAllSettings& settings, SaveToAllHooks hooks);

// Runs the job on the engine on the calling thread (and jobs - 1 more) and
// returns when all terminals are visited or the stop was requested.
SaveToAllSummary RunSaveToAll(const SaveToAllJob& job, const SaveToAllSettings& settings,
                              const SaveToAllHooks& hooks, SaveToAllStop& stop);

// One run at a time on the engine's worker thread.
class SaveToAllWorker {
 public:
  using Finished = std::function<void(const SaveToAllSummary&)>;

  bool Running() const { return worker_.Running(); }
  // Starts the run; false (nothing started) while one is running. finished is
  // called on the run's thread when it ends.
  bool Start(SaveToAllJob job, SaveToAllSettings settings, SaveToAllHooks hooks,
             Finished finished = {});
  // Stops the run in progress, if any, and joins its thread.
  void Stop() { worker_.Stop(); }
  // Waits for the run's thread to end.
  void Join() { worker_.Join(); }

 private:
  EngineWorker worker_;
};
