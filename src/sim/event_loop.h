// A single-threaded poll() loop with timers: every terminal of the process, its
// connections, delayed and trickled answers, reboots and announcements run on it.
#pragma once

#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

namespace ovsim {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using TimerId = std::uint64_t;  // 0 is never a timer
  using FdCallback = std::function<void(short revents)>;
  using TimerCallback = std::function<void()>;

  // Calls callback with the poll() result whenever fd reports one of events (or an
  // error or hang-up). A callback may watch, change or unwatch any descriptor,
  // including its own; an unwatched descriptor gets no further calls.
  void WatchFd(int fd, short events, FdCallback callback);
  void SetFdEvents(int fd, short events);
  void UnwatchFd(int fd);

  // Runs callback once, at due or as soon after it as the loop gets there. Timers
  // due at the same time run in the order they were set.
  TimerId RunAt(Clock::time_point due, TimerCallback callback);
  TimerId RunAfter(std::chrono::milliseconds delay, TimerCallback callback);
  // Nothing happens for 0 or a timer that has run or was cancelled.
  void CancelTimer(TimerId id);

  // Runs until Quit(), or until *stop_flag (see QuitWhenSet) is non-zero; returns
  // false when poll() fails for good. May run again after it returned.
  bool Run();
  void Quit() { quit_ = true; }
  // A signal handler sets the flag; the loop looks at it before every callback, so
  // a stop does not wait for the rest of a busy round. The handler must still wake
  // poll() (a watched pipe), since nothing else does.
  void QuitWhenSet(const volatile std::sig_atomic_t* stop_flag) { stop_flag_ = stop_flag; }

 private:
  struct Watch {
    short events;
    FdCallback callback;
    std::uint64_t generation;  // tells a reused descriptor number from the old one
  };
  using TimerKey = std::pair<Clock::time_point, TimerId>;

  void RunDueTimers();
  int PollTimeoutMs() const;
  bool Stopping() const { return quit_ || (stop_flag_ != nullptr && *stop_flag_ != 0); }

  std::map<int, Watch> watches_;
  std::map<TimerKey, TimerCallback> timers_;
  std::unordered_map<TimerId, Clock::time_point> timer_due_;
  std::uint64_t next_generation_ = 1;
  TimerId next_timer_ = 1;
  bool quit_ = false;
  const volatile std::sig_atomic_t* stop_flag_ = nullptr;
};

}  // namespace ovsim
