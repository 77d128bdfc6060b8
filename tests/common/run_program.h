// Runs a program to its end and collects what it printed, for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ovtest {

struct ProgramResult {
  int exitStatus = -1;    // the exit status, or -1 when it did not exit normally
  bool timedOut = false;  // killed after the time limit
  std::string out;        // standard output
  std::string err;        // standard error
  std::chrono::milliseconds took{0};
  long peakRssKb = 0;  // the most memory the program held at once (kernel's maxrss)
};

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit = std::chrono::seconds(30));

// The same, calling whileRunning with the program's process id and its
// standard output so far whenever that grows (to signal it once it printed
// something).
ProgramResult RunProgram(
    const std::string& path, const std::vector<std::string>& args, std::chrono::milliseconds limit,
    const std::function<void(pid_t pid, const std::string& out)>& whileRunning);

// The built ovconfigctl, from the OV_CTL_PATH definition of the test program.
std::string CtlPath();

}  // namespace ovtest
