/*
 * Saves one server address and port to many terminals at once. PrepareSaveToAll checks the input
 * and builds a set_config_req request. RunSaveToAll then visits each device IP on its own
 * connection, from up to settings.jobs threads. Each visit sends the request, reads one
 * NUL-terminated answer within answerTimeout, optionally sends the reboot command, and is counted
 * into a summary. VisitLog routes each visit's lines to the hooks under one shared lock.
 * SaveToAllStop lets another thread refuse new connections and interrupt open ones.
 * SaveToAllWorker runs the whole job on a background thread and calls finished with the summary.
 */
#include "pages/terminals/save_to_all.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "pages/config/config_validation.h"
#include "session/answer.h"
#include "session/device_session.h"
#include "support/text_encoding.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads NUL-terminated answers from one connection within a deadline, however
// the terminal cuts them into segments. Bytes after an answer's NUL wait for
// the next read.
class AnswerReader {
 public:
  // The endpoint is held by reference, so it must outlive the reader.
  explicit AnswerReader(ov_ipc& endpoint) : endpoint_(endpoint) {}

  // The next answer's text (without its NUL; at most kBulkAnswerBytes): what
  // arrived before the NUL, the byte limit, the close or the deadline.
  std::string Next(Clock::time_point deadline) {
    // The checks run in a fixed order: a NUL within the limit, then a full limit, then a closed
    // connection, then a passed deadline, and only then another read. For example, pending
    // "abc\0de" returns "abc" and keeps "de" for the next call.
    for (;;) {
      const size_t nul = pending_.find('\0');
      if (nul <= kBulkAnswerBytes)  // npos is never within the limit
        return Take(nul, nul + 1);
      if (pending_.size() >= kBulkAnswerBytes)
        return Take(kBulkAnswerBytes, kBulkAnswerBytes);
      if (closed_)
        return Take(pending_.size(), pending_.size());
      // Rounding up means a deadline a fraction of a millisecond away still gets a 1 ms wait
      // rather than an immediate return.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0)
        return Take(pending_.size(), pending_.size());
      char buffer[kBulkAnswerBytes + 1];
      const int received = endpoint_.RecvWithin(buffer, static_cast<int>(sizeof buffer),
                                                static_cast<int>(left.count()));
      if (received > 0) {
        pending_.append(buffer, static_cast<size_t>(received));
      } else if (received == OV_IPC_RECV_TIMED_OUT) {
        return Take(pending_.size(), pending_.size());
      } else {
        closed_ = true;
      }
    }
  }

 private:
  // consumed exceeds textBytes by one only when a NUL ends the text, so the NUL is dropped but
  // never returned.
  std::string Take(size_t textBytes, size_t consumed) {
    std::string text = pending_.substr(0, textBytes);
    pending_.erase(0, consumed);
    return text;
  }

  ov_ipc& endpoint_;
  std::string pending_;
  bool closed_ = false;
};

// Where a visit's lines go: straight to the log, or kept until the visit ends.
class VisitLog {
 public:
  // One VisitLog is made per terminal visit, and the mutex is shared by all visits of a run.
  VisitLog(const SaveToAllSettings& settings, const SaveToAllHooks& hooks, std::mutex& lock)
      : settings_(settings), hooks_(hooks), lock_(lock) {}

  void Line(SaveToAllLine line, std::string_view deviceIp) {
    if (settings_.logLines)
      Text(SaveToAllLogLine(line, deviceIp));
  }
  // Without a log hook, text is dropped even when grouping, so End never calls an empty log hook.
  // Kept lines need no lock because kept_ belongs to this visit alone.
  void Text(std::string text) {
    if (!hooks_.log)
      return;
    if (settings_.groupLinesPerTerminal) {
      kept_.push_back(std::move(text));
      return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    hooks_.log(text);
  }
  // The kept lines and terminalDone run under the shared lock, so one terminal's lines are never
  // interleaved with another's.
  void End(const std::string& deviceIp, TerminalResult result) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const std::string& text : kept_)
      hooks_.log(text);
    kept_.clear();
    if (hooks_.terminalDone)
      hooks_.terminalDone(deviceIp, result);
  }

 private:
  const SaveToAllSettings& settings_;
  const SaveToAllHooks& hooks_;
  std::mutex& lock_;
  std::vector<std::string> kept_;
};

bool SendText(ov_ipc& endpoint, std::string_view text) {
  // Sent with its NUL, which ends a message on the connection.
  std::string bytes(text);
  bytes.push_back('\0');
  return endpoint.Send(bytes.data(), static_cast<int>(bytes.size())) >= 0;
}

// The result stays ConnectFailed when the endpoint cannot be created, when Track refuses because a
// stop was already requested, or when the connection fails. After connecting, an empty answer
// counts as NoAnswer and any other non-success answer as Failed. The reboot command is sent
// whatever the set-config result. The disconnect line is logged in every case.
TerminalResult Visit(const std::string& deviceIp, const SaveToAllJob& job,
                     const SaveToAllSettings& settings, SaveToAllStop& stop, VisitLog& log) {
  TerminalResult result = TerminalResult::ConnectFailed;
  std::unique_ptr<ov_ipc> endpoint = ov_ipc_create();
  // Stop may interrupt the endpoint from another thread until it is untracked.
  const bool tracked = endpoint != nullptr && stop.Track(endpoint.get());
  const bool connected = tracked && endpoint->Connect(TerminalUrl(deviceIp).c_str()) == 0;
  if (!connected) {
    log.Line(SaveToAllLine::ConnectFailed, deviceIp);
  } else {
    log.Line(SaveToAllLine::ConnectSuccess, deviceIp);
    AnswerReader reader(*endpoint);
    SendText(*endpoint, job.request);
    // Each answer gets a deadline of its own, measured from when it starts waiting.
    const std::string answer = reader.Next(Clock::now() + settings.answerTimeout);
    if (SetConfigAnswerIsSuccess(answer))
      result = TerminalResult::Success;
    else
      result = answer.empty() ? TerminalResult::NoAnswer : TerminalResult::Failed;
    log.Line(result == TerminalResult::Success ? SaveToAllLine::SetConfigSuccess
                                               : SaveToAllLine::SetConfigFailed,
             deviceIp);
    if (job.reboot) {
      SendText(*endpoint, kBulkRebootCommand);
      std::string rebootAnswer = reader.Next(Clock::now() + settings.answerTimeout);
      if (!rebootAnswer.empty())
        log.Text(std::move(rebootAnswer));
    }
  }
  if (tracked)
    stop.Untrack(endpoint.get());
  endpoint.reset();
  log.Line(SaveToAllLine::DisconnectSuccess, deviceIp);
  return result;
}

// Callers hold summaryLock around this call.
void Count(SaveToAllSummary& summary, TerminalResult result) {
  switch (result) {
    case TerminalResult::Success:
      ++summary.success;
      break;
    case TerminalResult::Failed:
      ++summary.failed;
      break;
    case TerminalResult::NoAnswer:
      ++summary.noAnswer;
      break;
    case TerminalResult::ConnectFailed:
      ++summary.connectFailed;
      break;
  }
}

}  // namespace

// The length is checked on the UTF-16 text before conversion. For example, "8080" gives 8080,
// while "0" and "70000" give nullopt.
std::optional<int> ReadServerPort(std::u16string_view text) {
  if (text.size() > kServerPortRoom)
    return std::nullopt;
  const int port = ReadInteger(WideToAnsi(text));
  if (port < 1 || port > 65535)
    return std::nullopt;
  return port;
}

// Builds an envelope of type set_config_req whose data holds config with server_port and
// server_ip. Each child's ownership passes to its parent through release() once AddMember
// succeeds. Any failure returns an empty string.
std::string BuildBulkSetConfigRequest(std::string_view serverIp, int port,
                                      SequenceCounter& counter) {
  JsonPtr config(cJSON_CreateObject());
  if (!config || !AddMember(config.get(), "server_port", cJSON_CreateNumber(port)) ||
      !AddMember(config.get(), "server_ip", cJSON_CreateString(std::string(serverIp).c_str()))) {
    return {};
  }
  JsonPtr data(cJSON_CreateObject());
  if (!data || !AddMember(data.get(), "config", config.release()))
    return {};
  JsonPtr request = CreateRequestEnvelope("set_config_req", counter);
  if (!request || !AddMember(request.get(), "data", data.release()))
    return {};
  return PrintRequest(request.get());
}

// The answer is cut at its first NUL and at kBulkAnswerBytes. It succeeds only for a JSON object
// whose type is "set_config_rsp" and whose code SetConfigCodeIsSuccess accepts. Empty or
// unparsable text is false.
bool SetConfigAnswerIsSuccess(std::string_view answer) {
  const size_t nul = answer.find('\0');
  if (nul != std::string_view::npos)
    answer = answer.substr(0, nul);
  answer = answer.substr(0, kBulkAnswerBytes);
  const JsonPtr reply(cJSON_ParseWithLength(answer.data(), answer.size()));
  if (!cJSON_IsObject(reply.get()))
    return false;
  const cJSON* type = cJSON_GetObjectItem(reply.get(), "type");
  if (!cJSON_IsString(type) || type->valuestring == nullptr ||
      std::string_view(type->valuestring) != "set_config_rsp") {
    return false;
  }
  return SetConfigCodeIsSuccess(cJSON_GetObjectItem(reply.get(), "code"));
}

std::string SaveToAllLogLine(SaveToAllLine line, std::string_view deviceIp) {
  const char* what = "";
  switch (line) {
    case SaveToAllLine::ConnectSuccess:
      what = "connect success";
      break;
    case SaveToAllLine::ConnectFailed:
      what = "connect failed";
      break;
    case SaveToAllLine::SetConfigSuccess:
      what = "set config success";
      break;
    case SaveToAllLine::SetConfigFailed:
      what = "set config failed";
      break;
    case SaveToAllLine::DisconnectSuccess:
      what = "disconnect success";
      break;
  }
  // The address follows "[save to all]" directly, then a space and the phrase, with a newline on
  // each side.
  return "\n[save to all]" + std::string(deviceIp) + " " + what + "\n";
}

// The checks run in this order and the first failure wins: port, then address length, then a
// running job. For example, port "0" while running gives kInvalidServerPort. On refusal no request
// is built.
SaveToAllPress PrepareSaveToAll(std::u16string_view serverIp, std::u16string_view portText,
                                bool reboot, std::vector<std::string> deviceIps, bool running,
                                SequenceCounter& counter) {
  SaveToAllPress press;
  const std::optional<int> port = ReadServerPort(portText);
  if (!port) {
    press.refusal = kInvalidServerPort;
  } else if (serverIp.size() > kServerIpRoom) {
    press.refusal = kServerIpTooLong;
  } else if (running) {
    press.refusal = kSaveToAllRunning;
  }
  if (press.refusal != nullptr)
    return press;
  press.job.deviceIps = std::move(deviceIps);
  press.job.reboot = reboot;
  press.job.request = BuildBulkSetConfigRequest(WideToAnsi(serverIp), *port, counter);
  return press;
}

const char* TerminalResultText(TerminalResult result) {
  switch (result) {
    case TerminalResult::Success:
      return "success";
    case TerminalResult::Failed:
      return "failed";
    case TerminalResult::NoAnswer:
      return "no answer";
    case TerminalResult::ConnectFailed:
      return "connect failed";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

// The flag is set before the lock is taken. A Track that takes the lock afterwards refuses, and
// one that took it first has its endpoint in active_ and is interrupted here.
void SaveToAllStop::Request() {
  requested_ = true;
  std::lock_guard<std::mutex> hold(lock_);
  for (ov_ipc* endpoint : active_)
    endpoint->Interrupt();
}

bool SaveToAllStop::Track(ov_ipc* endpoint) {
  std::lock_guard<std::mutex> hold(lock_);
  if (requested_.load())
    return false;
  active_.push_back(endpoint);
  return true;
}

void SaveToAllStop::Untrack(ov_ipc* endpoint) {
  std::lock_guard<std::mutex> hold(lock_);
  active_.erase(std::remove(active_.begin(), active_.end(), endpoint), active_.end());
}

// Terminals are handed out by a shared atomic index, and the calling thread is one of the workers.
// helpers is min(max(jobs, 1), count). For example, jobs 8 with 3 IPs starts 2 threads plus the
// caller, and an empty list starts none and returns a zero summary. A stop ends the handing out,
// while visits already running finish against their interrupted endpoints.
SaveToAllSummary RunSaveToAll(const SaveToAllJob& job, const SaveToAllSettings& settings,
                              const SaveToAllHooks& hooks, SaveToAllStop& stop) {
  std::mutex logLock;  // one hook call at a time; a terminal's kept lines together
  std::mutex summaryLock;
  SaveToAllSummary summary;
  std::atomic<size_t> next{0};
  const auto visitAll = [&] {
    for (;;) {
      const size_t index = next.fetch_add(1);
      if (index >= job.deviceIps.size() || stop.Requested())
        return;
      const std::string& deviceIp = job.deviceIps[index];
      VisitLog log(settings, hooks, logLock);
      const TerminalResult result = Visit(deviceIp, job, settings, stop, log);
      {
        // The summary has its own lock, so counting does not wait behind slow log hooks.
        std::lock_guard<std::mutex> hold(summaryLock);
        Count(summary, result);
      }
      log.End(deviceIp, result);
    }
  };
  const size_t helpers =
      std::min(static_cast<size_t>(std::max(settings.jobs, 1)), job.deviceIps.size());
  std::vector<std::thread> threads;
  for (size_t i = 1; i < helpers; ++i) {
    try {
      threads.emplace_back(visitAll);
    } catch (const std::system_error&) {
      break;  // fewer at once; the ones there take the rest
    }
  }
  visitAll();
  // All threads must be joined before returning, since they write summary and use these locals by
  // reference.
  for (std::thread& thread : threads)
    thread.join();
  return summary;
}

// Everything the worker thread reads lives here on the heap, so run_.get() stays a valid argument
// for the thread.
struct SaveToAllWorker::Run {
  SaveToAllJob job;
  SaveToAllSettings settings;
  SaveToAllHooks hooks;
  Finished finished;
  SaveToAllStop stop;
};

SaveToAllWorker::SaveToAllWorker() = default;

// Stopping and joining here keeps the thread from outliving run_.
SaveToAllWorker::~SaveToAllWorker() {
  Stop();
}

bool SaveToAllWorker::Start(SaveToAllJob job, SaveToAllSettings settings, SaveToAllHooks hooks,
                            Finished finished) {
  if (Running())
    return false;
  // The old thread is joined before run_ is replaced, so it never reads a Run that is being
  // destroyed.
  Join();  // the last run's thread has returned; it is joined before its record goes
  run_ = std::make_unique<Run>();
  run_->job = std::move(job);
  run_->settings = settings;
  run_->hooks = std::move(hooks);
  run_->finished = std::move(finished);
  // Returns true only when the thread starts.
  return ov_thread_start(&thread_, &SaveToAllWorker::ThreadMain, run_.get()) == 0;
}

void SaveToAllWorker::ThreadMain(void* argument) {
  Run& run = *static_cast<Run*>(argument);
  const SaveToAllSummary summary = RunSaveToAll(run.job, run.settings, run.hooks, run.stop);
  if (run.finished)
    run.finished(summary);
}

void SaveToAllWorker::Stop() {
  if (run_ != nullptr)
    run_->stop.Request();
  Join();
}

void SaveToAllWorker::Join() {
  ov_thread_join(&thread_);
}
