/*
 * Checks the bytes a connected peer receives for each terminal command: command wire text plus a
 * NUL, numbered by the counter passed in. It also checks that the config dump request shares the
 * readconfig counter and raises ConfigReadPending, and that with no connection the counter still
 * moves.
 */
#include "models/config/terminal_commands.h"

#include <gtest/gtest.h>

#include "common/connected_session.h"
#include "common/loopback.h"
#include "common/pane_recorder.h"
#include "common/wire_text.h"
#include "session/device_session.h"

namespace {

std::string CommandText(const std::string& command, int seq) {
  // Adds the NUL the session sends after each command, so reading expected.size() bytes takes
  // exactly one command off the stream.
  return ovtest::CommandWire(command, seq) + std::string(1, '\0');
}

class TerminalCommandsTest : public ovtest::ConnectedSession {
 protected:
  std::string Next(size_t bytes) { return peer.ReadBytes(bytes); }

  TerminalCommandCounters counters;
};

TEST_F(TerminalCommandsTest, EachCommandCountsOnItsOwn) {
  struct Step {
    const char* command;
    SequenceCounter* counter;
    int seq;
  };
  // Each counter advances on its own: by the end mac has been used three times (0, 1, 2) and
  // reboot twice.
  const Step steps[] = {
      {kCommandReadMac, &counters.mac, 0},     {kCommandReboot, &counters.reboot, 0},
      {kCommandReadUuid, &counters.uuid, 0},   {kCommandReadSsSn, &counters.serialNumber, 0},
      {kCommandReadConfig, &counters.dump, 0}, {kCommandReadMac, &counters.mac, 1},
      {kCommandReboot, &counters.reboot, 1},   {kCommandReadMac, &counters.mac, 2},
  };
  for (const Step& step : steps) {
    SendTerminalCommand(session, step.command, *step.counter);
    const std::string expected = CommandText(step.command, step.seq);
    EXPECT_EQ(Next(expected.size()), expected) << step.command << " seq " << step.seq;
  }
}

TEST_F(TerminalCommandsTest, UpdateConfigSharesTheDumpCounterAndWaitsForTheDump) {
  SendTerminalCommand(session, kCommandReadConfig, counters.dump);
  // A plain readconfig leaves the flag at 0. Only RequestConfigDump raises it, and both take
  // numbers from counters.dump, so they go out as 0 then 1.
  EXPECT_EQ(session.ConfigReadPending.load(), 0);
  RequestConfigDump(session, counters);
  EXPECT_EQ(session.ConfigReadPending.load(), 1);
  const std::string expected = CommandText("readconfig", 0) + CommandText("readconfig", 1);
  EXPECT_EQ(Next(expected.size()), expected);
}

TEST(TerminalCommandsOffline, WithoutConnectionTheCounterStillMovesAndTheFlagStays) {
  QueueExecutor owner;
  DeviceSession session(owner);
  ovtest::PaneRecorder pane;
  session.SetHooks(pane.Hooks());
  TerminalCommandCounters counters;
  RequestConfigDump(session, counters);
  // Running the queue delivers the "not connected" text. The flag and the counter have changed
  // even though nothing was sent.
  owner.RunPending();
  EXPECT_EQ(pane.Text(), "not connected\r\n");
  EXPECT_EQ(session.ConfigReadPending.load(), 1);
  EXPECT_EQ(counters.dump.Peek(), 1);
}

}  // namespace
