// Handing work to the thread that owns the session and its views.
//
// Receive threads, the discovery listener and the bulk worker never touch the
// owner's state directly and never wait for the owner: they post. Posted work
// runs on the owner thread, in posting order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class Executor {
 public:
  virtual ~Executor() = default;
  // Never blocks; callable from any thread.
  virtual void Post(std::function<void()> work) = 0;
};

// The executor of the command-line tool and the Qt-free tests: work waits in a
// queue until the owner thread runs it.
class QueueExecutor : public Executor {
 public:
  void Post(std::function<void()> work) override;

  // Runs the work queued so far; returns how many items ran.
  size_t RunPending();
  // Runs work as it arrives until done() holds (checked after every item and
  // at the start) or the time is up. Returns done().
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Runs work as it arrives for the whole time given.
  void RunFor(std::chrono::milliseconds limit);

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> queue_;
};
