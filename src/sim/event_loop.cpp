/*
 * Runs descriptor and timer callbacks on one thread. Each round of Run first fires the timers
 * already due, then polls a snapshot of the watched descriptors, waiting at most until the
 * earliest remaining timer, then calls back those that reported. Timers sit in a map ordered by
 * due time and id, and a second map from id to due time lets CancelTimer rebuild the key. Each
 * watch carries a generation number, so a round can tell that a descriptor it polled was replaced
 * during that round.
 */
#include "sim/event_loop.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "sim/sim_log.h"
#include "support/error_text.h"

namespace ovsim {

void EventLoop::WatchFd(int fd, short events, FdCallback callback) {
  // Replacing a watch also gives it a new generation, so a round that polled the old watch skips
  // the new one.
  watches_[fd] = Watch{events, std::move(callback), next_generation_++};
}

void EventLoop::SetFdEvents(int fd, short events) {
  auto it = watches_.find(fd);
  if (it != watches_.end())
    it->second.events = events;
}

void EventLoop::UnwatchFd(int fd) {
  watches_.erase(fd);
}

EventLoop::TimerId EventLoop::RunAt(Clock::time_point due, TimerCallback callback) {
  const TimerId id = next_timer_++;
  // The key is due time then id, and ids only grow, so timers due at the same moment run in the
  // order they were set.
  timers_.emplace(TimerKey{due, id}, std::move(callback));
  timer_due_.emplace(id, due);
  return id;
}

EventLoop::TimerId EventLoop::RunAfter(std::chrono::milliseconds delay, TimerCallback callback) {
  return RunAt(Clock::now() + delay, std::move(callback));
}

void EventLoop::CancelTimer(TimerId id) {
  auto it = timer_due_.find(id);
  if (it == timer_due_.end())
    return;
  timers_.erase(TimerKey{it->second, id});
  timer_due_.erase(it);
}

void EventLoop::RunDueTimers() {
  // Read once, so a timer that a callback sets for after this moment waits for the next round even
  // if it falls due while this loop runs.
  const auto now = Clock::now();
  while (!Stopping() && !timers_.empty() && timers_.begin()->first.first <= now) {
    // Taken out of both maps before it runs, so the callback may cancel its own id (nothing
    // happens) or set new timers without touching this node.
    auto node = timers_.extract(timers_.begin());
    timer_due_.erase(node.key().second);
    node.mapped()();
  }
}

int EventLoop::PollTimeoutMs() const {
  // With -1, poll() waits for descriptors only.
  if (timers_.empty())
    return -1;
  const auto wait = timers_.begin()->first.first - Clock::now();
  if (wait <= Clock::duration::zero())
    return 0;
  // Rounded up, so the loop never wakes just before a timer is due.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  // Example: a wait of 1.2 ms gives 2; a wait beyond INT_MAX milliseconds is capped at INT_MAX.
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

bool EventLoop::Run() {
  // Reset so a loop ended by Quit() can run again; a set stop flag still ends it at once.
  quit_ = false;
  std::vector<pollfd> polled;
  std::vector<std::uint64_t> generations;
  while (!Stopping()) {
    RunDueTimers();
    if (Stopping())
      break;

    polled.clear();
    generations.clear();
    // The snapshot pairs each descriptor with its generation, so callbacks may change watches_
    // while this round still walks polled.
    for (const auto& [fd, watch] : watches_) {
      polled.push_back(pollfd{fd, watch.events, 0});
      generations.push_back(watch.generation);
    }
    if (poll(polled.data(), polled.size(), PollTimeoutMs()) < 0) {
      // A signal interrupted poll(); going back to the loop condition lets a stop flag set by the
      // handler end the loop.
      if (errno == EINTR)
        continue;
      Log("poll failed: %s", ErrorText(errno).c_str());
      return false;
    }

    for (size_t i = 0; i < polled.size() && !Stopping(); ++i) {
      if (polled[i].revents == 0)
        continue;
      auto it = watches_.find(polled[i].fd);
      if (it == watches_.end() || it->second.generation != generations[i])
        continue;  // unwatched (or replaced) by an earlier callback of this round
      // A copy: the callback may unwatch its own descriptor.
      FdCallback callback = it->second.callback;
      callback(polled[i].revents);
    }
  }
  return true;
}

}  // namespace ovsim
