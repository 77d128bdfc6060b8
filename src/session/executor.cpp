#include "session/executor.h"

void QueueExecutor::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(std::move(work));
  }
  arrived_.notify_one();
}

size_t QueueExecutor::RunPending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> hold(lock_);
    batch.swap(queue_);
  }
  for (auto& work : batch)
    work();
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
      if (!arrived_.wait_until(hold, end, [this] { return !queue_.empty(); })) {
        return done && done();
      }
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }
}

void QueueExecutor::RunFor(std::chrono::milliseconds limit) {
  RunUntil(nullptr, limit);
}
