// Starting ovterminal-sim from a test, and two small file helpers for such tests.
//
// Which binary: SimPath() returns the OV_SIM_PATH environment variable when it is
// set and not empty (to run the tests against another build), otherwise the path of
// the ovterminal-sim target of this build, compiled into the ovtesting library
// (tests/CMakeLists.txt gives ovtesting that definition and makes it depend on
// the simulator, so any test program linking ovtesting can start it).
//
// The simulator prints one line "listening HOST:PORT" per terminal on its standard
// output once that terminal listens, and nothing else there; its standard error is
// the test's, so ctest shows the simulator's diagnostics next to a failure. The
// child inherits none of the test's descriptors except standard error (standard
// input is /dev/null, standard output a pipe to SimProcess).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ovtest {

// Path of the ovterminal-sim program to start (see above).
std::string SimPath();

class SimProcess {
 public:
  // Starts ovterminal-sim with args (argv[1..]) and waits up to 10 s for one
  // "listening HOST:PORT" line per terminal on its standard output (with
  // --announce-only, pass 1 for its one "announcing FIRST-LAST" line). Fails the
  // current test (ADD_FAILURE) with the sim's output if it does not come up.
  explicit SimProcess(std::vector<std::string> args, int terminals = 1);
  // SIGTERM, then waits for the exit. When the simulator was still running and
  // then ends with a status other than 0, the current test fails.
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  std::string Address(int terminal = 0) const;  // "127.0.0.1:40123"
  std::string Host(int terminal = 0) const;     // "127.0.0.1"
  int Port(int terminal = 0) const;
  pid_t Pid() const;  // -1 when the program could not be started
  // True until the process has ended (it is reaped by this call when it has).
  bool Running() const;
  // SIGTERM, wait (SIGKILL after 10 s, which fails the test), and the exit status:
  // the exit code for a normal exit, 128 + signal number when a signal ended it,
  // -1 when nothing was started. Later calls return the same value.
  int Stop();

 private:
  bool Reap(bool block) const;
  const std::string* Line(int terminal) const;

  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  std::vector<std::string> addresses_;  // "HOST:PORT" per terminal
  mutable bool ended_ = false;
  mutable int status_ = -1;
};

// Reads a whole file into a string (for --record files); empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// A fresh temporary directory for one test, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const;
  std::string File(const std::string& name) const;  // Path() + "/" + name

 private:
  std::string path_;
};

}  // namespace ovtest
