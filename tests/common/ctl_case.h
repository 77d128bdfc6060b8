// Tables of ovconfigctl commands run against a simulated terminal that
// records what it receives: the bytes that reach the terminal and what the
// program prints.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/run_program.h"

namespace ovtest {

// One row of such a table.
struct CtlCase {
  const char* name;
  std::vector<std::string> commandLine;  // after --terminal and --wait
  std::string received;                  // what the terminal's record holds afterwards
  std::string printed;                   // standard output
};

inline void PrintTo(const CtlCase& c, std::ostream* out) {
  *out << c.name;
}

struct RecordedCtlRun {
  ProgramResult result;
  std::string received;  // the terminal's record once the command has ended
};

// Starts ovterminal-sim on 127.0.0.1 (port 0) with --record and simOptions,
// runs "ovconfigctl --terminal ADDRESS --wait 500" and commandLine against it,
// and reads the record before the simulator stops.
RecordedCtlRun RunCtlAgainstRecordingSim(const std::vector<std::string>& simOptions,
                                         const std::vector<std::string>& commandLine);

}  // namespace ovtest
