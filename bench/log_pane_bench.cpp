// The log pane's UI-thread cost per line when it holds 1,000 lines against
// when it holds its maximum of 100,000 lines (older lines are dropped from then
// on): a line must not get dearer as the pane fills.
#include <QApplication>
#include <QTextDocument>
#include <cstdlib>
#include <string>

#include "app/log_pane.h"
#include "session/log_split.h"
#include "ratio_reporter.h"

namespace {

// Lines arrive in bursts of this many between two turns of the event loop.
constexpr int kBurst = 50;

PaneUnit TerminalLine(int i) {
  return SplitLogText("[2026/12/12 16:31:57][FSM_OVSDK] face detected, track id " +
                      std::to_string(i) + ", score 0.97, temperature 36.5\n");
}

// One iteration is one burst as the receive thread posts it, then its flush
// into the document (called here: the pane paces its own flushes) and the event
// loop's turn with the scroll and the paint. The time per iteration divided by
// kBurst is the cost per line.
void BurstWhenHolding(benchmark::State& state) {
  const int held = static_cast<int>(state.range(0));
  LogPane pane;
  pane.resize(600, 800);
  pane.show();
  for (int i = 0; i < held; ++i)
    pane.Append(TerminalLine(i));
  pane.Flush();
  QCoreApplication::processEvents();
  int i = held;
  for (auto _ : state) {
    for (int k = 0; k < kBurst; ++k)
      pane.Append(TerminalLine(++i));
    pane.Flush();
    QCoreApplication::processEvents();
  }
  state.counters["lines_held"] = pane.document()->blockCount();
}

BENCHMARK(BurstWhenHolding)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return ov_bench::RunWithRatios(
      argc, argv,
      {
          {"log pane cost per line at its maximum / at 1,000 lines",
           "BurstWhenHolding/100000/iterations:400", "BurstWhenHolding/1000/iterations:400"},
      });
}
