/*
 * Turns the page's "save to all" press into an engine job and renders the engine's per-terminal
 * events as log lines and results. PrepareSaveToAll checks the boxes and builds the request.
 * RunSaveToAll, on the calling thread, or SaveToAllWorker::Start, on the worker's thread, hands
 * the addresses and SetConfigOperation to the engine, with events from SaveToAllEvents. Those
 * events share one LineRendering, which either logs each line at once or keeps a terminal's lines
 * under its index until Finished flushes them. Summarize then counts the run's outcomes through
 * ResultOf.
 */
#include "models/terminals/save_to_all.h"

#include <map>
#include <memory>

namespace {

// What the events write: straight to the log, or kept per visit until it ends.
// The engine calls the events one at a time, so no lock is needed here.
class LineRendering {
 public:
  LineRendering(const SaveToAllSettings& settings, SaveToAllHooks hooks)
      : settings_(settings), hooks_(std::move(hooks)) {}

  void Connected(size_t index, const std::string& terminal, bool connected) {
    Line(index, connected ? SaveToAllLine::ConnectSuccess : SaveToAllLine::ConnectFailed,
         terminal);
  }
  // step counts the operation's requests from 0, and decided is read only for step 0.
  void Answered(size_t index, const std::string& terminal, size_t step,
                const std::string& answer, Outcome decided) {
    if (step == 0) {
      // The server request's answer: judged, a line either way.
      Line(index, decided == Outcome::Success ? SaveToAllLine::SetConfigSuccess
                                              : SaveToAllLine::SetConfigFailed,
           terminal);
    } else if (!answer.empty()) {
      Text(index, answer);  // the reboot command's answer, as it came
    }
  }
  // The disconnect line is written before the flush, so in grouped mode it ends the terminal's
  // lines. The erase leaves only terminals still being visited in kept_, and terminalDone comes
  // after all of the terminal's lines.
  void Finished(size_t index, const TerminalOutcome& outcome) {
    Line(index, SaveToAllLine::DisconnectSuccess, outcome.terminal);
    const auto kept = kept_.find(index);
    if (kept != kept_.end()) {
      for (const std::string& text : kept->second)
        hooks_.log(text);
      kept_.erase(kept);
    }
    if (hooks_.terminalDone)
      hooks_.terminalDone(outcome.terminal, ResultOf(outcome.outcome));
  }

 private:
  // With logLines off, none of these lines is written, but a reboot answer still goes through
  // Text.
  void Line(size_t index, SaveToAllLine line, std::string_view terminal) {
    if (settings_.logLines)
      Text(index, SaveToAllLogLine(line, terminal));
  }
  // kept_ only gets entries while hooks_.log is set, so the flush in Finished never calls an empty
  // log.
  void Text(size_t index, std::string text) {
    if (!hooks_.log)
      return;
    if (settings_.groupLinesPerTerminal)
      kept_[index].push_back(std::move(text));
    else
      hooks_.log(text);
  }

  SaveToAllSettings settings_;
  SaveToAllHooks hooks_;
  // Engine index to that terminal's lines, in the order they were written.
  std::map<size_t, std::vector<std::string>> kept_;
};

// Only answerTimeout and jobs are taken from the page's settings.
EngineSettings EngineSettingsOf(const SaveToAllSettings& settings) {
  EngineSettings engine;
  engine.answerTimeout = settings.answerTimeout;
  engine.jobs = settings.jobs;
  return engine;
}

}  // namespace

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
  return "\n[save to all]" + std::string(deviceIp) + " " + what + "\n";
}

// The setting is checked before the running flag, so a bad address or port is reported even during
// a run. The counter moves only when nothing is refused, and an empty address list still makes a
// job.
SaveToAllPress PrepareSaveToAll(std::string_view serverIp, std::string_view portText,
                                bool reboot, std::vector<std::string> deviceIps, bool running,
                                SequenceCounter& counter) {
  SaveToAllPress press;
  ServerSetting setting;
  press.refusal = CheckServerSetting(serverIp, portText, &setting);
  if (press.refusal == nullptr && running)
    press.refusal = kSaveToAllRunning;
  if (press.refusal != nullptr)
    return press;
  press.job.deviceIps = std::move(deviceIps);
  press.job.reboot = reboot;
  press.job.request = BuildServerSettingRequest(setting.serverIp, setting.port, counter);
  return press;
}

// NotSent and ConnectionLost are reported as no answer, like any value not matched above.
TerminalResult ResultOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Success:
      return TerminalResult::Success;
    case Outcome::Refused:
      return TerminalResult::Failed;
    case Outcome::ConnectFailed:
      return TerminalResult::ConnectFailed;
    case Outcome::NoAnswer:
    case Outcome::NotSent:
    case Outcome::ConnectionLost:
      break;
  }
  return TerminalResult::NoAnswer;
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
  return "";
}

// Each outcome adds to exactly one count, so Visited() equals run.outcomes.size().
SaveToAllSummary Summarize(const EngineRun& run) {
  SaveToAllSummary summary;
  for (const TerminalOutcome& visited : run.outcomes) {
    switch (ResultOf(visited.outcome)) {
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
  return summary;
}

// Each call makes its own rendering, held by all three lambdas, so its kept lines live as long as
// any copy of the events.
EngineEvents SaveToAllEvents(const SaveToAllSettings& settings, SaveToAllHooks hooks) {
  auto rendering = std::make_shared<LineRendering>(settings, std::move(hooks));
  EngineEvents events;
  events.connected = [rendering](size_t index, const std::string& terminal, bool connected) {
    rendering->Connected(index, terminal, connected);
  };
  events.answered = [rendering](size_t index, const std::string& terminal, size_t step,
                                const std::string& answer, Outcome decided) {
    rendering->Answered(index, terminal, step, answer, decided);
  };
  events.finished = [rendering](size_t index, const TerminalOutcome& outcome) {
    rendering->Finished(index, outcome);
  };
  return events;
}

SaveToAllSummary RunSaveToAll(const SaveToAllJob& job, const SaveToAllSettings& settings,
                              const SaveToAllHooks& hooks, SaveToAllStop& stop) {
  return Summarize(RunOperation(job.deviceIps, SetConfigOperation(job.request, job.reboot),
                                EngineSettingsOf(settings), SaveToAllEvents(settings, hooks),
                                stop));
}

// Summarize runs on the run's thread inside the wrapper, and an empty finished is skipped.
bool SaveToAllWorker::Start(SaveToAllJob job, SaveToAllSettings settings, SaveToAllHooks hooks,
                            Finished finished) {
  EngineEvents events = SaveToAllEvents(settings, std::move(hooks));
  return worker_.Start(std::move(job.deviceIps),
                       SetConfigOperation(std::move(job.request), job.reboot),
                       EngineSettingsOf(settings), std::move(events),
                       [finished = std::move(finished)](const EngineRun& run) {
                         if (finished)
                           finished(Summarize(run));
                       });
}
