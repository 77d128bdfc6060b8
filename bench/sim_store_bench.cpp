// The simulated terminal storing a set-config request: 100,000 members in one
// request against the same 100,000 members in ten requests of 10,000, each into a
// fresh terminal. The ratio is the cost per member at 100,000 against at 10,000:
// below 2 when storing is linear in the request's members (the larger store only
// misses the caches more), above 10 when every member is looked up among all
// those stored before it.
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "sim/request_handler.h"
#include "sim/terminal_config.h"
#include "sim/terminal_identity.h"

namespace {

constexpr int kMembers = 100000;

// {"type":"set_config_req",...,"data":{"config":{"m<first>":<first>,...}}}
std::string SetConfigText(int first, int count) {
  std::string text = R"({"type":"set_config_req","version":"1.0","seq":1,"data":{"config":{)";
  for (int i = first; i < first + count; ++i)
    text += (i > first ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}}}";
}

void StoreInRequestsOf(benchmark::State& state) {
  const int per_request = static_cast<int>(state.range(0));
  std::vector<std::string> requests;
  for (int first = 0; first < kMembers; first += per_request)
    requests.push_back(SetConfigText(first, per_request));
  const ovsim::TerminalIdentity identity = ovsim::MakeTerminalIdentity(0x7F000001);
  for (auto _ : state) {
    for (const std::string& request : requests) {
      ovsim::TerminalConfig config(identity);
      ovsim::RequestHandler handler(identity, config, ovsim::ReplyOptions{});
      benchmark::DoNotOptimize(handler.Handle(request));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMembers);
}

BENCHMARK(StoreInRequestsOf)->Arg(kMembers)->Arg(kMembers / 10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ov_bench::RunWithRatios(
      argc, argv,
      {
          {"set-config store, per member: 100,000 in one request / 10,000 per request",
           "StoreInRequestsOf/100000", "StoreInRequestsOf/10000"},
      });
}
