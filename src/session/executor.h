// Handing work to the thread that owns the session and its views.
//
// Receive threads, the discovery listener and the bulk worker never touch the
// owner's state directly and never wait for the owner: they post. Posted work
// runs on the owner thread, in posting order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class Executor {
 public:
  virtual ~Executor() = default;
  // Never blocks; callable from any thread. Work that is dropped instead of
  // run (its owner went away first) is destroyed without being called.
  virtual void Post(std::function<void()> work) = 0;
};

// The executor of the command-line tool and the Qt-free tests: work waits in a
// queue until the owner thread runs it or discards it.
class QueueExecutor : public Executor {
 public:
  void Post(std::function<void()> work) override;

  // Runs the work queued so far (not what arrives meanwhile); returns how many
  // items ran.
  size_t RunPending();
  // Runs work as it arrives until done() holds (checked at the start and after
  // every item) or the time is up. The clock is read before every item, so a
  // producer that never stops posting cannot keep this running past the limit.
  // Returns done().
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Runs work as it arrives for the whole time given, and not longer.
  void RunFor(std::chrono::milliseconds limit);
  // Drops the queued work without running it; returns how many items went.
  size_t Discard();

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> queue_;
};

// Bounds what a producer thread has handed to the owner and the owner has not
// yet run or dropped, so a peer that sends faster than the owner can show never
// grows memory without limit: the producer waits (and, for a receive thread,
// stops reading, so TCP slows the peer down) instead of queueing more.
//
// The producer takes a ticket per unit of work before posting it and captures
// the ticket in every closure it posts for that unit; the unit counts as
// outstanding until the last closure holding the ticket has run or been
// destroyed unrun. Any executor works: nothing but the closures' lifetime is
// relied on.
class PostedWorkLimit {
 public:
  using Ticket = std::shared_ptr<const void>;

  PostedWorkLimit(size_t maxUnits, size_t maxBytes);
  PostedWorkLimit(const PostedWorkLimit&) = delete;
  PostedWorkLimit& operator=(const PostedWorkLimit&) = delete;

  // Producer thread: waits while maxUnits units or maxBytes bytes are
  // outstanding, unless the limit is closed, then counts one unit of bytes. A
  // single unit larger than maxBytes still goes through once the others are
  // done, so the bound is maxBytes plus one unit.
  static Ticket Acquire(const std::shared_ptr<PostedWorkLimit>& limit, size_t bytes);
  // Nobody waits from now on and waiting producers go on at once. The owner
  // closes the limit before it joins the producer, which therefore never waits
  // for a thread that is waiting for it.
  void Close();
  // Producers wait again when the limit is reached (after the join).
  void Reopen();

  size_t OutstandingUnits() const;
  size_t OutstandingBytes() const;

 private:
  void Release(size_t bytes);

  const size_t maxUnits_;
  const size_t maxBytes_;
  mutable std::mutex lock_;
  std::condition_variable released_;
  size_t units_ = 0;
  size_t bytes_ = 0;
  bool closed_ = false;
};
