// The terminal engine: runs one operation (a few requests in turn) against one
// terminal or many, N at once, each over a connection of its own that is not
// the main session's, and returns a typed outcome per terminal. Every wait is
// bounded (the connect time-out, an answer time-out per request), an answer is
// read up to its NUL however the terminal cuts it into segments, and a run can
// be stopped from another thread, so no terminal can hold a run for ever.
//
// The Terminals tab's "save to all" and ovconfigctl's save-server and
// set-config to several terminals run on it; their log and result lines are
// renderings of its events and outcomes.
//
// Threads: RunOperation visits on the calling thread and jobs - 1 more; the
// events are called from those threads, one at a time. EngineWorker runs a
// whole operation on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/ov_ipc.h"
#include "support/ov_thread.h"

// An answer is read up to its NUL, at most this many bytes.
inline constexpr size_t kEngineAnswerBytes = 255;
// How long a visit waits for each answer unless told otherwise.
inline constexpr std::chrono::milliseconds kEngineAnswerTimeout{3000};

// How one terminal's visit ended.
enum class Outcome {
  Success,         // the judged answer reported success
  Refused,         // an answer came that did not: the terminal said no
  NoAnswer,        // nothing came within the time
  ConnectFailed,   // no connection
  NotSent,         // the request could not be handed to the connection
  ConnectionLost,  // the terminal closed the connection before answering
};
// "success", "failed", "no answer", "connect failed", "not sent", "connection lost".
const char* OutcomeText(Outcome outcome);

// One request of an operation, sent with its NUL. A step's answer is the
// first text that arrives after its request went out: what came before it (the
// rest of an earlier answer's segment, say) is dropped unread.
struct OperationStep {
  std::string request;
  // Whether an answer reports success. The first step with a judge decides the
  // outcome; a step without one only collects its answer.
  std::function<bool(std::string_view answer)> judge;
  // Whether a text is this step's answer come late: once this step's wait
  // ended without an answer, the later steps pass over the first such text
  // instead of taking it for their own. Unset: nothing is passed over.
  std::function<bool(std::string_view answer)> lateAnswer = {};
};

struct TerminalOperation {
  std::vector<OperationStep> steps;
};

struct TerminalOutcome {
  std::string terminal;  // as given: an address, optionally with ":PORT"
  Outcome outcome = Outcome::ConnectFailed;
  // Each step's answer in order (empty where none came); none without a connection.
  std::vector<std::string> answers;
  // For NotSent and ConnectionLost: the system's reason.
  std::string reason;
  std::chrono::milliseconds elapsed{0};
};

struct EngineSettings {
  std::chrono::milliseconds answerTimeout = kEngineAnswerTimeout;
  int jobs = 1;  // terminals visited at once
};

// What happens during a run, for renderings that show it as it happens. index
// is the terminal's position in the list given. Called from the run's
// threads, never two at the same time; unset ones are skipped.
struct EngineEvents {
  std::function<void(size_t index, const std::string& terminal, bool connected)> connected;
  // A step's answer (empty when none came) and, for a judged step, the outcome it decides.
  std::function<void(size_t index, const std::string& terminal, size_t step,
                     const std::string& answer, Outcome decided)>
      answered;
  // After the terminal's connection is closed.
  std::function<void(size_t index, const TerminalOutcome& outcome)> finished;
};

// Stops a run from another thread: no new visit starts, and the connect or
// answer wait in progress gives up at once.
class EngineStop {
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

// The outcomes of a run: one per terminal visited, in the order given (a
// stopped run leaves out the terminals it never reached).
struct EngineRun {
  std::vector<TerminalOutcome> outcomes;
  size_t Count(Outcome outcome) const;
  bool AllSucceeded(size_t terminals) const {
    return outcomes.size() == terminals && Count(Outcome::Success) == terminals;
  }
};

// Visits every terminal, in order (with jobs > 1, each thread takes the next
// terminal not yet taken), and returns when all are done or the stop was requested.
EngineRun RunOperation(const std::vector<std::string>& terminals,
                       const TerminalOperation& operation, const EngineSettings& settings,
                       const EngineEvents& events, EngineStop& stop);

// One run at a time on a thread of its own. Running is true from Start until
// the run's thread function returns.
class EngineWorker {
 public:
  using Finished = std::function<void(const EngineRun&)>;

  EngineWorker();
  ~EngineWorker();  // Stop
  EngineWorker(const EngineWorker&) = delete;
  EngineWorker& operator=(const EngineWorker&) = delete;

  bool Running() const { return thread_.running.load() != 0; }
  // Starts the run; false (nothing started) while one is running or when no
  // thread can be had. finished is called on the run's thread when it ends.
  bool Start(std::vector<std::string> terminals, TerminalOperation operation,
             EngineSettings settings, EngineEvents events, Finished finished = {});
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
