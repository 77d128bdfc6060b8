// The log pane's cost per appended line when it holds 1,000 lines against when
// it holds its maximum of 100,000 lines (older lines are dropped from then on): an
// append must not get dearer as the pane fills.
#include <QApplication>
#include <cstdlib>
#include <string>

#include "app/log_pane.h"
#include "app/log_split.h"
#include "ratio_reporter.h"

namespace {

PaneUnit TerminalLine(int i) {
  return SplitLogText("[2026/12/12 16:31:57][FSM_OVSDK] face detected, track id " +
                      std::to_string(i) + ", score 0.97, temperature 36.5\n");
}

void AppendWhenHolding(benchmark::State& state) {
  const int held = static_cast<int>(state.range(0));
  LogPane pane;
  pane.resize(600, 800);
  pane.show();
  const PaneUnit line = TerminalLine(0);
  for (int i = 0; i < held; ++i)
    pane.Append(line);
  QCoreApplication::processEvents();
  int i = 0;
  for (auto _ : state) {
    pane.Append(TerminalLine(++i));
  }
  state.counters["lines"] = pane.document()->blockCount();
}

BENCHMARK(AppendWhenHolding)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return ov_bench::RunWithRatios(
      argc, argv,
      {
          {"log pane append at its maximum / at 1,000 lines",
           "AppendWhenHolding/100000/iterations:20000", "AppendWhenHolding/1000/iterations:20000"},
      });
}
