// The simulator's command line, its outputs and how it ends.
#include <signal.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

// Each bad command line must end with status 2, write nothing to standard output and exactly one
// line to standard error: the program name, the message and " (see --help)".
TEST(SimUsage, BadUsageEndsWithStatus2AndOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The rejected text follows in quotes; the cases below cover one past the limit, a lower-case
  // unit, a blank before the unit, a unit without a number and a negative value.
  const std::string badReadRate =
      "option --read-rate needs bytes a second from 1 to 10000000000, or bits a second with "
      "kbit, Mbit or Gbit after the number, not ";
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"--count"}, "option --count needs a value"},
      {{"--count", "0"}, "option --count needs a whole number from 1 to 1000, not '0'"},
      {{"--count=1001"}, "option --count needs a whole number from 1 to 1000, not '1001'"},
      {{"--delay-ms", "-1"}, "option --delay-ms needs a whole number from 0 to 600000, not '-1'"},
      {{"--reboot-ms", "soon"},
       "option --reboot-ms needs a whole number from 0 to 600000, not 'soon'"},
      {{"--silent=yes"}, "option --silent takes no value"},
      {{"--listen", "127.0.0.1:70000"},
       "option --listen needs HOST[:PORT] with an IPv4 address, not '127.0.0.1:70000'"},
      {{"--listen", "localhost"},
       "option --listen needs HOST[:PORT] with an IPv4 address, not 'localhost'"},
      {{"--listen", "10.0.0.1:0"},
       "listen address must be a loopback address from 127.0.0.1 to 127.255.255.254"},
      {{"--listen", "0.0.0.0:0"},
       "listen address must be a loopback address from 127.0.0.1 to 127.255.255.254"},
      {{"--listen", "127.255.255.250:0", "--count", "6"},
       "--count 6 runs past the last loopback address"},
      {{"--trickle", "0"},
       "option --trickle needs BYTES[:MS] (1 to 1048576 bytes, 0 to 60000 ms), not '0'"},
      {{"--trickle", "8:"},
       "option --trickle needs BYTES[:MS] (1 to 1048576 bytes, 0 to 60000 ms), not '8:'"},
      {{"--announce-to", "192.168.1.10:13209"},
       "announcements go to loopback addresses only (127.x.y.z)"},
      {{"--announce-to", "127.0.0.1"},
       "option --announce-to needs HOST:PORT with an IPv4 address, not '127.0.0.1'"},
      {{"--announce-every", "100"}, "option --announce-every needs --announce-to"},
      {{"--record", ""}, "option --record needs a file name"},
      {{"--read-rate"}, "option --read-rate needs a value"},
      {{"--read-rate", "0"}, badReadRate + "'0'"},
      {{"--read-rate", "10000000001"}, badReadRate + "'10000000001'"},
      {{"--read-rate", "81Gbit"}, badReadRate + "'81Gbit'"},
      {{"--read-rate", "100mbit"}, badReadRate + "'100mbit'"},
      {{"--read-rate", "100 Mbit"}, badReadRate + "'100 Mbit'"},
      {{"--read-rate", "Mbit"}, badReadRate + "'Mbit'"},
      {{"--read-rate", "-5"}, badReadRate + "'-5'"},
  };
  // Each case runs its own process; SCOPED_TRACE names the case that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CapturedSim sim(c.args);
    EXPECT_EQ(sim.Finish(), 2);
    // Exact equality, so any second line or other extra output fails.
    EXPECT_EQ(sim.Err(), std::string("ovterminal-sim: ") + c.message + " (see --help)\n");
    EXPECT_EQ(sim.Out(), "");
  }
}

TEST(SimUsage, HelpListsEveryOption) {
  CapturedSim sim({"--help"});
  EXPECT_EQ(sim.Finish(), 0);
  EXPECT_EQ(sim.Err(), "");
  // Each option, with its placeholder, must appear in standard output after two spaces.
  for (const char* option : {"--listen HOST[:PORT]", "--count N", "--record FILE", "--split-dump",
                             "--reboot-ms MS", "--fail-code N", "--silent", "--close-after-request",
                             "--delay-ms MS", "--trickle BYTES[:MS]", "--announce-to HOST:PORT",
                             "--announce-every MS", "--help", "--announce-only", "--split-answers",
                             "--unresponsive", "--close-on-reboot", "--read-rate RATE"}) {
    EXPECT_NE(sim.Out().find(std::string("  ") + option), std::string::npos) << option;
  }
}

// Both stop signals must end the simulator with status 0, even while a client holds a connection
// open.
TEST(SimUsage, StopSignalsEndTheSimulatorWithStatus0) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    SimProcess sim({"--listen", "127.0.0.1:0"});
    TerminalClient client(sim.Host(), sim.Port());  // an open connection does not hold it up
    kill(sim.Pid(), signal_number);
    // The process must end on its own after the signal before its status is checked.
    ASSERT_TRUE(WaitUntil([&] { return !sim.Running(); }));
    EXPECT_EQ(sim.Stop(), 0);
  }
}

TEST(SimUsage, StandardOutputCarriesOnlyTheListeningLines) {
  CapturedSim sim({"--listen", "127.0.0.12:0", "--count", "2"});
  ASSERT_TRUE(sim.WaitForStdoutLines(2)) << sim.Out() << sim.Err();
  const std::string first = sim.Out().substr(0, sim.Out().find('\n'));
  {
    // The port follows the last colon of the first line.
    TerminalClient client("127.0.0.12", std::stoi(first.substr(first.rfind(':') + 1)));
    // "hello" is not JSON, so the terminal answers "unsupported request" and writes its diagnosis
    // to standard error, checked below.
    EXPECT_EQ(Exchange(client, "hello"), "unsupported request");
  }
  // Finish then reads the remaining output and takes the exit status.
  kill(sim.Pid(), SIGTERM);
  EXPECT_EQ(sim.Finish(), 0);

  // The two lines and nothing else; the diagnostics went to standard error.
  EXPECT_TRUE(std::regex_match(
      sim.Out(),
      std::regex("listening 127\\.0\\.0\\.12:[0-9]+\nlistening 127\\.0\\.0\\.13:[0-9]+\n")))
      << sim.Out();
  EXPECT_NE(sim.Err().find("unsupported request: not a JSON object"), std::string::npos)
      << sim.Err();
}

TEST(SimUsage, AnAddressInUseEndsWithStatus1) {
  SimProcess taken({"--listen", "127.0.0.1:0"});
  // Address() names the host and port the first simulator already holds, so binding fails with
  // status 1 and the system's reason.
  CapturedSim sim({"--listen", taken.Address()});
  EXPECT_EQ(sim.Finish(), 1);
  EXPECT_EQ(sim.Out(), "");
  EXPECT_EQ(sim.Err(),
            "ovterminal-sim: cannot listen on " + taken.Address() + ": Address already in use\n");
}

TEST(SimUsage, AnUnwritableRecordFileEndsWithStatus1) {
  TempDir dir;
  // The folder "missing" does not exist, so opening the record file fails with ENOENT.
  const std::string path = dir.File("missing/received.bin");
  CapturedSim sim({"--listen", "127.0.0.1:0", "--record", path});
  EXPECT_EQ(sim.Finish(), 1);
  EXPECT_EQ(sim.Out(), "");
  EXPECT_EQ(sim.Err(),
            "ovterminal-sim: cannot open record file " + path + ": No such file or directory\n");
}

}  // namespace
}  // namespace ovtest
