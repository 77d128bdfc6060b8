// The LAN terminals page's refresh tick: its cost per terminal with 10,000
// terminals against with 1,000. Both benchmarks visit 10,000 records per
// iteration (one tick over 10,000, or ten ticks over 1,000), so their ratio is
// the cost per terminal at 10,000 against at 1,000: near 1 when a tick is one
// pass that knows which records have their row, near 10 for a linear row
// search per record (the plain rules, measured alongside for comparison). The
// whole tab, list view included, is measured in terminals_tab_bench.cpp.
#include <algorithm>
#include <string>
#include <vector>

#include "models/terminals/device_table.h"
#include "ratio_reporter.h"

namespace {

constexpr int kVisits = 10000;

std::string Ip(int i) {
  return "10." + std::to_string((i >> 16) & 0xFF) + "." + std::to_string((i >> 8) & 0xFF) + "." +
         std::to_string(i & 0xFF);
}

DeviceInfo Record(int i, uint32_t now) {
  DeviceInfo info;
  info.arrivalTime = now;
  info.deviceIp = Ip(i);
  info.serverAddress = "192.168.1.100:8080";
  info.version = "1.0.0";
  info.mac = "02:4F:56:00:00:01";
  info.type = "F1";
  info.serialNumber = "0000000000000001";
  info.announcementText = R"({"host":"tcp://192.168.1.100:8080"})";
  return info;
}

// Steady state: every terminal has its row and its last announcement is recent,
// so a tick visits every record and changes nothing.
void IndexedTick(benchmark::State& state) {
  const int terminals = static_cast<int>(state.range(0));
  DeviceTable table;
  const uint32_t now = 1000;
  for (int i = 0; i < terminals; ++i)
    table.Store(Record(i, now));
  if (table.RefreshTick(now).added.size() != static_cast<size_t>(terminals))
    state.SkipWithError("rows went missing");
  for (auto _ : state) {
    for (int tick = 0; tick < kVisits / terminals; ++tick)
      benchmark::DoNotOptimize(table.RefreshTick(now));
  }
  if (table.Size() != static_cast<size_t>(terminals))
    state.SkipWithError("records went missing");
}

// The plain rules: a list of records and a list of rows, each row found by a
// linear search over the rows' texts.
void PlainTick(benchmark::State& state) {
  const int terminals = static_cast<int>(state.range(0));
  std::vector<DeviceInfo> records;
  std::vector<std::string> rows;
  for (int i = 0; i < terminals; ++i) {
    records.push_back(Record(i, 1000));
    rows.push_back(Ip(i));
  }
  // Rows in the reverse order of the records, as after many re-announcements.
  std::reverse(rows.begin(), rows.end());
  for (auto _ : state) {
    for (int tick = 0; tick < kVisits / terminals; ++tick) {
      size_t found = 0;
      for (const DeviceInfo& record : records)
        found += static_cast<size_t>(std::find(rows.begin(), rows.end(), record.deviceIp) -
                                     rows.begin());
      benchmark::DoNotOptimize(found);
    }
  }
}

BENCHMARK(IndexedTick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainTick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ov_bench::RunWithRatios(
      argc, argv,
      {
          {"refresh tick per terminal, 10000 / 1000 terminals (goal <= 1.5)", "IndexedTick/10000",
           "IndexedTick/1000"},
          {"plain linear row search per terminal, 10000 / 1000 terminals (for comparison)",
           "PlainTick/10000", "PlainTick/1000"},
      });
}
