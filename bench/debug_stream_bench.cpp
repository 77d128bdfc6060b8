// The window while a terminal streams its log: ovterminal-sim sends 20,000
// lines a second for 10 seconds into the main window (log file set), as the
// debug page's "update log object" asks it to.
//
// Printed:
//  - the UI thread's busy share during the stream: its CPU time over the wall
//    time (goal: below 0.5, so the window stays responsive);
//  - the catch-up: from the moment streaming is switched off until the pane
//    shows the terminal's answer, which follows the last line; against the time
//    the pane needs to append the lines it was behind by then, with no stream
//    running (goal: at most 2x);
//  - whether the log file holds every byte received, in order, and the pane the
//    newest lines with none missing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/COVConfigToolDlg.h"
#include "bench_simulator.h"
#include "app/log_pane.h"
#include "views/common/view_support.h"
#include "views/debug/DlgDebug.h"
#include "views/debug/debug_ids.h"
#include "models/debug/log_control.h"
#include "session/log_split.h"

namespace {

constexpr int kLinesPerSecond = 20000;
constexpr int kStreamSeconds = 10;
constexpr int kCatchUpCycles = 5;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}


std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
      bytes.append(buffer, got);
    fclose(file);
  }
  return bytes;
}

// The number of the streamed line in a line of the pane ("core 000123: ..."),
// or -1. It need not start the line: a text logged without a newline just
// before it (the page's "open_logcat") shares its line.
long LineNumber(const QString& line) {
  static const QRegularExpression pattern(QStringLiteral("core (\\d+): \\[FSM_OVSDK\\]"));
  const QRegularExpressionMatch match = pattern.match(line);
  return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// The newest streamed line the pane's document holds.
long LastLineShown(const LogPane& pane) {
  for (QTextBlock block = pane.document()->lastBlock(); block.isValid(); block = block.previous()) {
    const long number = LineNumber(block.text());
    if (number >= 0)
      return number;
  }
  return 0;
}

bool PaneShowsText(const LogPane& pane, const QString& text) {
  QTextBlock block = pane.document()->lastBlock();
  for (int i = 0; i < 4 && block.isValid(); ++i, block = block.previous()) {
    if (block.text().contains(text))
      return true;
  }
  return false;
}

// Runs the event loop as the application does, looking at done every 2 ms.
void RunEventsUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  if (done())
    return;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done())
      loop.quit();
  });
  check.start(2);
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  loop.exec();
}

// The streamed lines in the file, checked: every number from 1 to the last, in order.
bool FileHoldsEveryLine(const std::string& bytes, long* lastNumber) {
  long expected = 1;
  for (size_t at = 0; (at = bytes.find("core ", at)) != std::string::npos; at += 5) {
    size_t end = at + 5;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
      ++end;
    if (end == at + 5 || bytes.compare(end, 13, ": [FSM_OVSDK]") != 0)
      continue;  // "score 0.97", "core:"
    if (std::strtol(bytes.c_str() + at + 5, nullptr, 10) != expected)
      return false;
    ++expected;
  }
  *lastNumber = expected - 1;
  return true;
}

bool PaneHoldsNewestLines(const LogPane& pane, long lastNumber) {
  long first = -1;
  long expected = -1;
  for (QTextBlock block = pane.document()->firstBlock(); block.isValid(); block = block.next()) {
    const long number = LineNumber(block.text());
    if (number < 0)
      continue;  // the page's own lines and the terminal's answers
    if (expected >= 0 && number != expected) {
      fprintf(stderr, "pane: line %ld follows line %ld\n", number, expected - 1);
      return false;
    }
    if (first < 0)
      first = number;
    expected = number + 1;
  }
  // Inside the cap nothing may be missing: the pane is full, or holds every line.
  return expected - 1 == lastNumber &&
         (first == 1 || pane.document()->blockCount() >= kLogPaneMaximumLines);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);

  char dir[] = "/tmp/ov-stream-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr)
    return 1;
  const std::string logFile = std::string(dir) + "/pane.log";
  // A loopback address of its own, so parallel runs do not meet.
  const unsigned pid = static_cast<unsigned>(getpid());
  const std::string host =
      "127.21." + std::to_string((pid >> 8) & 0xFF) + "." + std::to_string((pid & 0xFF) | 1);
  BenchSimulator sim({"--listen", host + ":0", "--log-rate", std::to_string(kLinesPerSecond)});
  if (sim.Address().empty()) {
    fprintf(stderr, "ovterminal-sim did not start\n");
    return 1;
  }

  WindowOptions options;
  options.defaultsPath = std::string(dir) + "/DefaultValue.json";  // none: the defaults
  COVConfigToolDlg window(options);
  window.resize(1280, 800);
  window.show();
  LogPane& pane = *window.Pane();
  DeviceSession& session = window.Session();
  window.AddressBox()->setText(QString::fromStdString(sim.Address()));
  window.ToggleConnection();
  if (!session.HasConnection()) {
    fprintf(stderr, "no connection to %s\n", sim.Address().c_str());
    return 1;
  }
  ChooseLogFile(session, ToU16(QString::fromStdString(logFile)));

  // The stream, as "update log object" with CORE checked starts it.
  const auto streamStart = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuSeconds();
  UpdateLogObjects(session, LogTargets{true, false});
  RunEventsUntil([] { return false; }, std::chrono::seconds(kStreamSeconds));
  const double busyShare =
      (ThreadCpuSeconds() - cpuStart) / Seconds(std::chrono::steady_clock::now() - streamStart);

  // Switched off; the terminal's answer follows its last line. Measured after
  // the long stream and after a few short ones, since one catch-up is a matter
  // of milliseconds.
  struct CatchUp {
    long behind;     // lines the document did not hold yet when streaming stopped
    double seconds;  // until it held the terminal's answer after the last line
  };
  std::vector<CatchUp> catchUps;
  auto stopAndCatchUp = [&] {
    const long shownAtStop = LastLineShown(pane);
    const auto stopAt = std::chrono::steady_clock::now();
    UpdateLogObjects(session, LogTargets{false, false});
    RunEventsUntil(
        [&] {
          return PaneShowsText(pane, QStringLiteral("\"cmd\":\"close_logcat\"")) &&
                 PaneShowsText(pane, QStringLiteral("adapter_debug_rsp"));
        },
        std::chrono::seconds(30));
    catchUps.push_back(
        {LastLineShown(pane) - shownAtStop, Seconds(std::chrono::steady_clock::now() - stopAt)});
  };
  stopAndCatchUp();
  for (int cycle = 1; cycle < kCatchUpCycles; ++cycle) {
    UpdateLogObjects(session, LogTargets{true, false});
    RunEventsUntil([] { return false; }, std::chrono::seconds(1));
    stopAndCatchUp();
  }

  long lastInFile = 0;
  const bool fileComplete = FileHoldsEveryLine(ReadFile(logFile), &lastInFile);
  const bool paneComplete = PaneHoldsNewestLines(pane, lastInFile);

  // The same numbers of lines with no stream: appended as the session hands
  // them over, until the document holds the last one.
  long next = lastInFile + 1;
  long behind = 0;
  double catchUpSeconds = 0;
  double appendSeconds = 0;
  for (const CatchUp& catchUp : catchUps) {
    std::vector<PaneUnit> units;
    for (long i = 0; i < catchUp.behind; ++i) {
      char line[160];
      snprintf(line, sizeof line,
               "core %06ld: [FSM_OVSDK] face track update, score 0.97, temperature 36.5\n",
               next + i);
      units.push_back(SplitLogText(line));
    }
    const long last = next + catchUp.behind - 1;
    next += catchUp.behind;
    const auto appendStart = std::chrono::steady_clock::now();
    for (const PaneUnit& unit : units)
      pane.Append(unit);
    RunEventsUntil([&] { return units.empty() || LastLineShown(pane) == last; },
                   std::chrono::seconds(30));
    appendSeconds += Seconds(std::chrono::steady_clock::now() - appendStart);
    catchUpSeconds += catchUp.seconds;
    behind += catchUp.behind;
  }

  printf("streamed lines: %ld (%d s at %d lines/s, then %d s more)\n", lastInFile, kStreamSeconds,
         kLinesPerSecond, kCatchUpCycles - 1);
  printf("UI thread busy share while streaming: %.2f (goal < 0.5)\n", busyShare);
  printf(
      "after %d stops the pane was %ld lines behind; catch-up %.1f ms, the same lines "
      "appended alone %.1f ms\n",
      kCatchUpCycles, behind, catchUpSeconds * 1000, appendSeconds * 1000);
  printf(
      "ratio pane catch-up after the stream / appending the same lines alone: %.1f "
      "(goal <= 2)\n",
      appendSeconds > 0 ? catchUpSeconds / appendSeconds : 0.0);
  printf("log file holds every line in order: %s\n", fileComplete ? "yes" : "NO");
  printf("pane holds the newest lines, none missing: %s\n", paneComplete ? "yes" : "NO");

  window.ToggleConnection();
  unlink(logFile.c_str());
  rmdir(dir);
  return fileComplete && paneComplete ? 0 : 1;
}
