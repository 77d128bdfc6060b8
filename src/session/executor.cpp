/*
 * Implements the queue executor, which runs posted closures on whichever thread calls its run
 * methods, and the posted-work limit, which makes a producer wait while too much is outstanding.
 * The two share no state. The limit counts a unit through a ticket whose deleter releases it, so
 * the count falls whenever a closure holding the last copy is run or destroyed.
 */
#include "session/executor.h"

void QueueExecutor::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(std::move(work));
  }
  // Notifying after the lock is released spares the woken RunUntil from blocking at once on lock_.
  arrived_.notify_one();
}

size_t QueueExecutor::RunPending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Swapping takes the whole queue and frees the lock before anything runs, so work may Post
    // without deadlock; those items wait for the next call.
    batch.swap(queue_);
  }
  for (auto& work : batch) {
    work();
    work = nullptr;  // what the item holds goes as soon as it has run
  }
  // Clearing items leaves the count intact: three queued items return 3.
  return batch.size();
}

bool QueueExecutor::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done && done())
      return true;
    std::function<void()> work;
    {
      std::unique_lock<std::mutex> hold(lock_);
      // wait_until returns at once when the queue is non-empty, whatever the time, so the explicit
      // clock check is what ends the loop under a steady stream.
      if (std::chrono::steady_clock::now() >= end ||
          !arrived_.wait_until(hold, end, [this] { return !queue_.empty(); })) {
        break;
      }
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // Running outside the lock lets the work Post.
    work();
  }
  // A null done yields false, which RunFor ignores.
  return done && done();
}

void QueueExecutor::RunFor(std::chrono::milliseconds limit) {
  RunUntil(nullptr, limit);
}

size_t QueueExecutor::Discard() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> hold(lock_);
    dropped.swap(queue_);
  }
  // Destroyed outside the lock: what the items hold may post or take locks.
  return dropped.size();
}

PostedWorkLimit::PostedWorkLimit(size_t maxUnits, size_t maxBytes)
    : maxUnits_(maxUnits), maxBytes_(maxBytes) {}

PostedWorkLimit::Ticket PostedWorkLimit::Acquire(const std::shared_ptr<PostedWorkLimit>& limit,
                                                 size_t bytes) {
  {
    std::unique_lock<std::mutex> hold(limit->lock_);
    // Only the current totals are compared: with maxBytes 8 MiB and 7 MiB outstanding, a 3 MiB
    // unit passes and makes 10 MiB.
    limit->released_.wait(hold, [&] {
      return limit->closed_ ||
             (limit->units_ < limit->maxUnits_ && limit->bytes_ < limit->maxBytes_);
    });
    // Counted even when closed, so Release still balances.
    ++limit->units_;
    limit->bytes_ += bytes;
  }
  // The ticket keeps the limit alive: closures may outlive the producer's owner.
  return Ticket(static_cast<const void*>(limit.get()),
                [limit, bytes](const void*) { limit->Release(bytes); });
}

void PostedWorkLimit::Release(size_t bytes) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    --units_;
    bytes_ -= bytes;
  }
  released_.notify_all();
}

void PostedWorkLimit::Close() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
  }
  released_.notify_all();
}

void PostedWorkLimit::Reopen() {
  std::lock_guard<std::mutex> hold(lock_);
  // Nobody waits on a closed limit, so there is no one to wake.
  closed_ = false;
}

size_t PostedWorkLimit::OutstandingUnits() const {
  std::lock_guard<std::mutex> hold(lock_);
  return units_;
}

size_t PostedWorkLimit::OutstandingBytes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return bytes_;
}
