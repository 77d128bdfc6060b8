// A device session connected to ovterminal-sim, collecting the simulator's
// answers: for tests of what a page's model makes a terminal do.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/pane_recorder.h"
#include "common/sim_process.h"
#include "session/device_session.h"
#include "session/executor.h"

namespace ovtest {

class SimSession {
 public:
  explicit SimSession(std::vector<std::string> simArgs = {"--listen", "127.0.0.1:0"})
      : sim_(std::move(simArgs)) {
    DeviceSession::Hooks hooks = pane.Hooks();
    hooks.textReceived = [this](const std::string& text) { answers_.push_back(text); };
    session.SetHooks(hooks);
    const std::string address = sim_.Address();
    connected_ = session.ToggleConnection(std::u16string(address.begin(), address.end())) ==
                 ConnectCaption::Disconnect;
    owner.RunPending();
    pane.Clear();  // "connect success"
  }

  bool Connected() const { return connected_; }
  SimProcess& Sim() { return sim_; }

  // The next answer of the simulator; "" when none came within 10 s.
  std::string NextAnswer() {
    owner.RunUntil([&] { return next_ < answers_.size(); }, std::chrono::seconds(10));
    return next_ < answers_.size() ? answers_[next_++] : std::string();
  }

  QueueExecutor owner;
  DeviceSession session{owner};
  PaneRecorder pane;

 private:
  SimProcess sim_;
  bool connected_ = false;
  std::vector<std::string> answers_;
  size_t next_ = 0;
};

}  // namespace ovtest
