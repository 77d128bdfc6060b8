// RunCliCommand: what a command installs never runs after the command returns.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "cli/commands.h"
#include "common/loopback.h"
#include "common/wait.h"

namespace {

using namespace std::chrono_literals;

// State a command's hooks may touch after its return; plain globals, since a
// command is a plain function.
std::atomic<bool> commandReturned{false};
std::atomic<int> hookCallsAfterReturn{0};
std::atomic<int> textsSeen{0};
ovtest::LoopbackListener* terminal = nullptr;

// Connects, lets the terminal's answers queue up unrun, and returns.
int CommandThatLeavesWorkQueued(CliContext& context, const CliArguments&) {
  int local = 0;
  DeviceSession::Hooks hooks = PrinterHooks(context);
  hooks.textReceived = [&local](const std::string&) {
    if (commandReturned)
      ++hookCallsAfterReturn;
    ++local;
    ++textsSeen;
  };
  context.session.SetHooks(hooks);
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  ovtest::PeerConnection peer = terminal->Accept();
  if (!peer.Valid() || !peer.Send(std::string("one\0two\0three\0", 14)))
    return kExitNoAnswer;
  // Two texts, each with its pane line and its textReceived item, are queued.
  if (!ovtest::WaitUntil([&] { return context.session.OutstandingDeliveries() == 3; }))
    return kExitNoAnswer;
  context.executor.RunUntil([&] { return textsSeen == 1; }, 10s);
  commandReturned = true;
  return kExitDone;
}

TEST(RunCliCommand, WorkQueuedForACommandIsDiscardedWhenItReturns) {
  ovtest::LoopbackListener listener;
  terminal = &listener;
  CliOptions options;
  options.terminal = "127.0.0.1:" + std::to_string(listener.Port());
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  PanePrinter printer(out, ControlBytes::PassThrough);
  const CliCommand command{.name = "test", .run = &CommandThatLeavesWorkQueued};

  EXPECT_EQ(RunCliCommand(command, options, CliArguments{}, printer), kExitDone);
  EXPECT_TRUE(commandReturned);
  EXPECT_EQ(textsSeen, 1);
  EXPECT_EQ(hookCallsAfterReturn, 0);
  fclose(out);
  terminal = nullptr;
}

}  // namespace
