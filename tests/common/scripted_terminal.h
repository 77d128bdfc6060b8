// A terminal played by the test on a loopback listener of its own: it accepts
// one connection and hands it to a script, on a thread of its own that the
// destructor joins.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "common/loopback.h"

namespace ovtest {

class ScriptedTerminal {
 public:
  explicit ScriptedTerminal(std::function<void(PeerConnection&)> script)
      : thread_([this, script = std::move(script)] {
          PeerConnection peer = listener_.Accept(std::chrono::seconds(30));
          if (peer.Valid())
            script(peer);
        }) {}
  ~ScriptedTerminal() { thread_.join(); }
  ScriptedTerminal(const ScriptedTerminal&) = delete;
  ScriptedTerminal& operator=(const ScriptedTerminal&) = delete;
  std::string Address() const { return "127.0.0.1:" + std::to_string(listener_.Port()); }

 private:
  LoopbackListener listener_;
  std::thread thread_;
};

}  // namespace ovtest
