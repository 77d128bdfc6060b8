#include "engine/terminal_engine.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

#include "session/device_session.h"
#include "support/error_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads NUL-terminated answers from one connection within a deadline, however
// the terminal cuts them into segments. Bytes after an answer's NUL wait for
// the next read.
class AnswerReader {
 public:
  explicit AnswerReader(ov_ipc& endpoint) : endpoint_(endpoint) {}

  // The next answer's text (without its NUL; at most kEngineAnswerBytes): what
  // arrived before the NUL, the byte limit, the close or the deadline.
  std::string Next(Clock::time_point deadline) {
    for (;;) {
      const size_t nul = pending_.find('\0');
      if (nul <= kEngineAnswerBytes)  // npos is never within the limit
        return Take(nul, nul + 1);
      if (pending_.size() >= kEngineAnswerBytes)
        return Take(kEngineAnswerBytes, kEngineAnswerBytes);
      if (closed_)
        return Take(pending_.size(), pending_.size());
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0)
        return Take(pending_.size(), pending_.size());
      char buffer[kEngineAnswerBytes + 1];
      const int received = endpoint_.RecvWithin(buffer, static_cast<int>(sizeof buffer),
                                                static_cast<int>(left.count()));
      if (received > 0) {
        pending_.append(buffer, static_cast<size_t>(received));
      } else if (received == OV_IPC_RECV_TIMED_OUT) {
        return Take(pending_.size(), pending_.size());
      } else {
        closed_ = true;
        closeError_ = received == 0 ? 0 : errno;
      }
    }
  }

  // Drops what has arrived so far, kept or waiting in the socket, without
  // waiting for more: none of it answers a request that is yet to go out. A
  // terminal that floods is not read for ever: what is left past the limit
  // stays for the next read.
  void DropArrived() {
    pending_.clear();
    constexpr int kMostReceives = 4096;  // 1 MiB in receives of 256 bytes
    for (int receives = 0; !closed_ && receives < kMostReceives; ++receives) {
      char buffer[kEngineAnswerBytes + 1];
      const int received = endpoint_.RecvWithin(buffer, static_cast<int>(sizeof buffer), 0);
      if (received == OV_IPC_RECV_TIMED_OUT)
        return;
      if (received <= 0) {
        closed_ = true;
        closeError_ = received == 0 ? 0 : errno;
      }
    }
  }

  // Whether the terminal closed the connection, and the system's reason.
  bool Closed() const { return closed_; }
  std::string CloseReason() const {
    return closeError_ == 0 ? "closed by the terminal" : ErrorText(closeError_);
  }

 private:
  std::string Take(size_t textBytes, size_t consumed) {
    std::string text = pending_.substr(0, textBytes);
    pending_.erase(0, consumed);
    return text;
  }

  ov_ipc& endpoint_;
  std::string pending_;
  bool closed_ = false;
  int closeError_ = 0;
};

// Hands the events of one run to the renderings, one at a time.
class EventGate {
 public:
  explicit EventGate(const EngineEvents& events) : events_(events) {}

  template <typename Event, typename... Arguments>
  void Call(const Event& event, Arguments&&... arguments) {
    if (!event)
      return;
    std::lock_guard<std::mutex> hold(lock_);
    event(std::forward<Arguments>(arguments)...);
  }
  const EngineEvents& Events() const { return events_; }

 private:
  const EngineEvents& events_;
  std::mutex lock_;
};

// Sends the text with its NUL, which ends a message on the connection; the
// system's reason when it could not be handed over.
std::optional<std::string> SendStep(ov_ipc& endpoint, std::string_view text) {
  std::string bytes(text);
  bytes.push_back('\0');
  if (endpoint.Send(bytes.data(), static_cast<int>(bytes.size())) >= 0)
    return std::nullopt;
  return ErrorText(errno != 0 ? errno : EPIPE);
}

TerminalOutcome Visit(size_t index, const std::string& terminal, const TerminalOperation& operation,
                      const EngineSettings& settings, EngineStop& stop, EventGate& gate) {
  const Clock::time_point start = Clock::now();
  TerminalOutcome result;
  result.terminal = terminal;
  errno = 0;
  std::unique_ptr<ov_ipc> endpoint = ov_ipc_create();
  if (endpoint == nullptr) {
    // No socket to be had here (no descriptor left, no memory): the terminal
    // was never tried, so this is no connect failure; the system says why.
    const int reason = errno != 0 ? errno : ENOBUFS;
    result.outcome = Outcome::NotSent;
    result.reason = ErrorText(reason);
  }
  // Stop may interrupt the endpoint from another thread until it is untracked.
  const bool tracked = endpoint != nullptr && stop.Track(endpoint.get());
  const bool connected = tracked && endpoint->Connect(TerminalUrl(terminal).c_str()) == 0;
  gate.Call(gate.Events().connected, index, terminal, connected);
  if (connected) {
    AnswerReader reader(*endpoint);
    bool decided = false;
    std::optional<std::string> firstUnsent;
    // The earlier steps whose wait ended without an answer: one late answer
    // each is still to be passed over.
    std::vector<size_t> owed;
    for (size_t step = 0; step < operation.steps.size(); ++step) {
      const OperationStep& current = operation.steps[step];
      if (step > 0)
        reader.DropArrived();
      const std::optional<std::string> unsent = SendStep(*endpoint, current.request);
      if (unsent && !firstUnsent)
        firstUnsent = unsent;
      std::string answer;
      if (!unsent) {
        const Clock::time_point deadline = Clock::now() + settings.answerTimeout;
        for (;;) {
          answer = reader.Next(deadline);
          const auto late = std::find_if(owed.begin(), owed.end(), [&](size_t earlier) {
            const OperationStep& owing = operation.steps[earlier];
            return !answer.empty() && owing.lateAnswer && owing.lateAnswer(answer);
          });
          if (late == owed.end())
            break;
          owed.erase(late);
        }
        if (answer.empty() && !reader.Closed())
          owed.push_back(step);
      }
      Outcome outcome = Outcome::Success;
      if (!current.judge || decided) {
        outcome = result.outcome;
      } else if (unsent) {
        outcome = Outcome::NotSent;
        result.reason = *unsent;
      } else if (!answer.empty()) {
        outcome = current.judge(answer) ? Outcome::Success : Outcome::Refused;
      } else if (reader.Closed()) {
        outcome = Outcome::ConnectionLost;
        result.reason = reader.CloseReason();
      } else {
        outcome = Outcome::NoAnswer;
      }
      if (current.judge && !decided) {
        result.outcome = outcome;
        decided = true;
      }
      gate.Call(gate.Events().answered, index, terminal, step, answer, outcome);
      result.answers.push_back(std::move(answer));
    }
    if (!decided) {
      // Nothing to judge: handing every request over is all there is to it.
      result.outcome = firstUnsent ? Outcome::NotSent : Outcome::Success;
      result.reason = firstUnsent.value_or("");
    }
  }
  if (tracked)
    stop.Untrack(endpoint.get());
  endpoint.reset();
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  gate.Call(gate.Events().finished, index, result);
  return result;
}

}  // namespace

const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Success:
      return "success";
    case Outcome::Refused:
      return "failed";
    case Outcome::NoAnswer:
      return "no answer";
    case Outcome::ConnectFailed:
      return "connect failed";
    case Outcome::NotSent:
      return "not sent";
    case Outcome::ConnectionLost:
      return "connection lost";
  }
  return "";
}

void EngineStop::Request() {
  requested_ = true;
  std::lock_guard<std::mutex> hold(lock_);
  for (ov_ipc* endpoint : active_)
    endpoint->Interrupt();
}

bool EngineStop::Track(ov_ipc* endpoint) {
  std::lock_guard<std::mutex> hold(lock_);
  if (requested_.load())
    return false;
  active_.push_back(endpoint);
  return true;
}

void EngineStop::Untrack(ov_ipc* endpoint) {
  std::lock_guard<std::mutex> hold(lock_);
  active_.erase(std::remove(active_.begin(), active_.end(), endpoint), active_.end());
}

size_t EngineRun::Count(Outcome outcome) const {
  return static_cast<size_t>(
      std::count_if(outcomes.begin(), outcomes.end(),
                    [&](const TerminalOutcome& visited) { return visited.outcome == outcome; }));
}

EngineRun RunOperation(const std::vector<std::string>& terminals,
                       const TerminalOperation& operation, const EngineSettings& settings,
                       const EngineEvents& events, EngineStop& stop) {
  EventGate gate(events);
  std::vector<std::optional<TerminalOutcome>> visited(terminals.size());
  std::atomic<size_t> next{0};
  const auto visitAll = [&] {
    for (;;) {
      const size_t index = next.fetch_add(1);
      if (index >= terminals.size() || stop.Requested())
        return;
      // Each thread writes only the slots of the indexes it took.
      visited[index] = Visit(index, terminals[index], operation, settings, stop, gate);
    }
  };
  const size_t helpers =
      std::min(static_cast<size_t>(std::max(settings.jobs, 1)), terminals.size());
  std::vector<std::thread> threads;
  for (size_t i = 1; i < helpers; ++i) {
    try {
      threads.emplace_back(visitAll);
    } catch (const std::system_error&) {
      break;  // fewer at once; the ones there take the rest
    }
  }
  visitAll();
  for (std::thread& thread : threads)
    thread.join();
  EngineRun run;
  for (std::optional<TerminalOutcome>& outcome : visited) {
    if (outcome)
      run.outcomes.push_back(std::move(*outcome));
  }
  return run;
}

struct EngineWorker::Run {
  std::vector<std::string> terminals;
  TerminalOperation operation;
  EngineSettings settings;
  EngineEvents events;
  Finished finished;
  EngineStop stop;
};

EngineWorker::EngineWorker() = default;

EngineWorker::~EngineWorker() {
  Stop();
}

bool EngineWorker::Start(std::vector<std::string> terminals, TerminalOperation operation,
                         EngineSettings settings, EngineEvents events, Finished finished) {
  if (Running())
    return false;
  Join();  // the last run's thread has returned; it is joined before its record goes
  run_ = std::make_unique<Run>();
  run_->terminals = std::move(terminals);
  run_->operation = std::move(operation);
  run_->settings = settings;
  run_->events = std::move(events);
  run_->finished = std::move(finished);
  return ov_thread_start(&thread_, &EngineWorker::ThreadMain, run_.get()) == 0;
}

void EngineWorker::ThreadMain(void* argument) {
  Run& run = *static_cast<Run*>(argument);
  const EngineRun result =
      RunOperation(run.terminals, run.operation, run.settings, run.events, run.stop);
  if (run.finished)
    run.finished(result);
}

void EngineWorker::Stop() {
  if (run_ != nullptr)
    run_->stop.Request();
  Join();
}

void EngineWorker::Join() {
  ov_thread_join(&thread_);
}
