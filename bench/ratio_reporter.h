// Runs the registered Google Benchmarks and prints, after the usual table, the
// ratio of the real time per iteration of named pairs: a subject against its
// baseline, measured in the same run, because absolute times on these shared
// machines say little.
//
// Usage, in place of BENCHMARK_MAIN():
//
//   BENCHMARK(BM_Subject);
//   BENCHMARK(BM_Baseline);
//
//   int main(int argc, char** argv) {
//     return ov_bench::RunWithRatios(argc, argv, {
//         {"Subject/baseline (1 MiB)", "BM_Subject", "BM_Baseline"},
//     });
//   }
//
// prints, e.g., "ratio Subject/baseline (1 MiB): 4.2". Names are the names in
// the benchmark table (with arguments, e.g. "BM_Subject/1024"). A pair whose
// benchmark did not run (filtered out, or it failed) prints "n/a".
//
// A subject run in several repetitions (->Repetitions(N)) is compared by its
// median against the baseline's median, and the spread follows: the lowest and
// the highest repetition against that same median, e.g.
// "ratio Subject/baseline: 1.02 (median of 15 runs; 1.01 to 1.04)".
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ov_bench {

struct Ratio {
  std::string label;        // printed after "ratio "
  std::string numerator;    // benchmark name of the subject
  std::string denominator;  // benchmark name of the baseline
  int decimals = 1;         // printed after the decimal point
};

// The console table as usual (coloured only on a terminal, so `make bench`
// logs stay plain), plus the mean real seconds per iteration of every
// benchmark, over all its repetitions.
class TimeCollectingReporter : public benchmark::ConsoleReporter {
 public:
  TimeCollectingReporter()
      : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0)
        continue;
      Totals& totals = totals_[run.benchmark_name()];
      totals.seconds += run.real_accumulated_time;
      totals.iterations += static_cast<double>(run.iterations);
      totals.repetitions.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Seconds per iteration, or a negative value when the benchmark did not run.
  double SecondsPerIteration(const std::string& name) const {
    const auto found = totals_.find(name);
    if (found == totals_.end() || found->second.iterations <= 0)
      return -1;
    return found->second.seconds / found->second.iterations;
  }

  // Seconds per iteration of each repetition, in the order they ran; empty when
  // the benchmark did not run.
  std::vector<double> RepetitionSeconds(const std::string& name) const {
    const auto found = totals_.find(name);
    return found == totals_.end() ? std::vector<double>{} : found->second.repetitions;
  }

 private:
  struct Totals {
    double seconds = 0;
    double iterations = 0;
    std::vector<double> repetitions;
  };
  std::map<std::string, Totals> totals_;
};

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  TimeCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (const Ratio& ratio : ratios) {
    const std::vector<double> runs = reporter.RepetitionSeconds(ratio.numerator);
    const std::vector<double> baselineRuns = reporter.RepetitionSeconds(ratio.denominator);
    if (runs.size() > 1 && !baselineRuns.empty()) {
      const double baseline = Median(baselineRuns);
      const auto [lowest, highest] = std::minmax_element(runs.begin(), runs.end());
      if (baseline > 0) {
        std::printf("ratio %s: %.*f (median of %zu runs; %.*f to %.*f)\n", ratio.label.c_str(),
                    ratio.decimals, Median(runs) / baseline, runs.size(), ratio.decimals,
                    *lowest / baseline, ratio.decimals, *highest / baseline);
        continue;
      }
    }
    const double numerator = reporter.SecondsPerIteration(ratio.numerator);
    const double denominator = reporter.SecondsPerIteration(ratio.denominator);
    if (numerator < 0 || denominator <= 0)
      std::printf("ratio %s: n/a\n", ratio.label.c_str());
    else
      std::printf("ratio %s: %.*f\n", ratio.label.c_str(), ratio.decimals, numerator / denominator);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace ov_bench
