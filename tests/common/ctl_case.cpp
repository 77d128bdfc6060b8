/*
 * Runs ovconfigctl against a simulator that records into a fresh temporary folder, returning what
 * the program printed with the bytes the simulator recorded.
 */
#include "common/ctl_case.h"

#include "common/sim_process.h"

namespace ovtest {

RecordedCtlRun RunCtlAgainstRecordingSim(const std::vector<std::string>& simOptions,
                                         const std::vector<std::string>& commandLine) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  // Port 0 lets the simulator take a free port, which sim.Address() then passes to --terminal.
  std::vector<std::string> simArgs = {"--listen", "127.0.0.1:0", "--record", record};
  simArgs.insert(simArgs.end(), simOptions.begin(), simOptions.end());
  SimProcess sim(simArgs);
  std::vector<std::string> args = {"--terminal", sim.Address(), "--wait", "500"};
  args.insert(args.end(), commandLine.begin(), commandLine.end());
  RecordedCtlRun run;
  run.result = RunProgram(CtlPath(), args);
  run.received = ReadFileBytes(record);
  return run;
}

}  // namespace ovtest
