#include "session/executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "common/wait.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ovtest::WaitUntil;

// A producer that posts without pause until told to stop (or 20 s have passed,
// so a broken deadline shows as a slow test, not a hung one).
class EndlessProducer {
 public:
  explicit EndlessProducer(QueueExecutor& executor)
      : thread_([this, &executor] {
          const auto giveUp = Clock::now() + 20s;
          while (!stop_ && Clock::now() < giveUp) {
            executor.Post([this] { ++ran_; });
            ++posted_;
          }
        }) {}
  ~EndlessProducer() {
    stop_ = true;
    thread_.join();
  }
  int Posted() const { return posted_; }
  int Ran() const { return ran_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> posted_{0};
  std::atomic<int> ran_{0};
  std::thread thread_;
};

TEST(QueueExecutor, RunUntilStopsAtItsDeadlineWhileWorkKeepsArriving) {
  QueueExecutor executor;
  EndlessProducer producer(executor);
  ASSERT_TRUE(WaitUntil([&] { return producer.Posted() > 1000; }));
  const auto start = Clock::now();
  EXPECT_FALSE(executor.RunUntil([] { return false; }, 200ms));
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 200ms);
  EXPECT_LT(took, 2s);
  EXPECT_GT(producer.Ran(), 0);
}

TEST(QueueExecutor, RunForStopsAtItsDeadlineWhileWorkKeepsArriving) {
  QueueExecutor executor;
  EndlessProducer producer(executor);
  ASSERT_TRUE(WaitUntil([&] { return producer.Posted() > 1000; }));
  const auto start = Clock::now();
  executor.RunFor(200ms);
  EXPECT_LT(Clock::now() - start, 2s);
}

TEST(QueueExecutor, NoTimeLeftRunsNothing) {
  QueueExecutor executor;
  int ran = 0;
  executor.Post([&] { ++ran; });
  EXPECT_FALSE(executor.RunUntil([] { return false; }, 0ms));
  EXPECT_EQ(ran, 0);
  // What is done already counts, even without time.
  EXPECT_TRUE(executor.RunUntil([] { return true; }, 0ms));
  EXPECT_EQ(executor.RunPending(), 1u);
  EXPECT_EQ(ran, 1);
}

TEST(QueueExecutor, RunUntilStopsOnceDoneHolds) {
  QueueExecutor executor;
  std::vector<int> ran;
  for (int i = 0; i < 5; ++i)
    executor.Post([&ran, i] { ran.push_back(i); });
  EXPECT_TRUE(executor.RunUntil([&] { return ran.size() == 2; }, 10s));
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));
  EXPECT_EQ(executor.RunPending(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(QueueExecutor, DiscardDropsQueuedWorkUnrunAndReleasesWhatItHolds) {
  QueueExecutor executor;
  auto held = std::make_shared<int>(0);
  int ran = 0;
  executor.Post([&ran, held] { ++ran; });
  executor.Post([&ran, held] { ++ran; });
  EXPECT_EQ(held.use_count(), 3);
  EXPECT_EQ(executor.Discard(), 2u);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(executor.RunPending(), 0u);
  EXPECT_EQ(ran, 0);
}

// A producer thread that takes tickets as the session's receive thread does.
// Destroyed, it closes the limit before joining: a test whose check failed
// while the producer waits at the bound ends at once instead of hanging.
class LimitedProducer {
 public:
  LimitedProducer(std::shared_ptr<PostedWorkLimit> limit, QueueExecutor& executor, int units,
                  size_t bytesEach)
      : limit_(limit), thread_([=, this, &executor] {
          for (int i = 0; i < units; ++i) {
            PostedWorkLimit::Ticket ticket = PostedWorkLimit::Acquire(limit, bytesEach);
            executor.Post([this, ticket] { ++ran_; });
            ++posted_;
          }
        }) {}
  ~LimitedProducer() {
    limit_->Close();
    thread_.join();
  }
  int Posted() const { return posted_; }
  int Ran() const { return ran_; }

 private:
  std::shared_ptr<PostedWorkLimit> limit_;
  std::atomic<int> posted_{0};
  std::atomic<int> ran_{0};
  std::thread thread_;
};

TEST(PostedWorkLimit, ProducerWaitsAtTheUnitBoundUntilTheOwnerRuns) {
  QueueExecutor executor;
  auto limit = std::make_shared<PostedWorkLimit>(4, 1000);
  LimitedProducer producer(limit, executor, 10, 1);
  ASSERT_TRUE(WaitUntil([&] { return producer.Posted() == 4; }));
  // It stays there: the fifth ticket waits for the owner.
  EXPECT_FALSE(WaitUntil([&] { return producer.Posted() > 4; }, 100ms));
  EXPECT_EQ(limit->OutstandingUnits(), 4u);
  EXPECT_EQ(limit->OutstandingBytes(), 4u);
  // Every item that runs lets one more in.
  EXPECT_TRUE(executor.RunUntil([&] { return producer.Ran() == 10; }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return limit->OutstandingUnits() == 0; }));
}

TEST(PostedWorkLimit, ProducerWaitsAtTheByteBoundAndOneLargeUnitStillPasses) {
  QueueExecutor executor;
  auto limit = std::make_shared<PostedWorkLimit>(100, 1000);
  LimitedProducer producer(limit, executor, 3, 1500);
  // The first unit alone is over the bound and goes through; the second waits.
  ASSERT_TRUE(WaitUntil([&] { return producer.Posted() == 1; }));
  EXPECT_FALSE(WaitUntil([&] { return producer.Posted() > 1; }, 100ms));
  EXPECT_EQ(limit->OutstandingBytes(), 1500u);
  EXPECT_TRUE(executor.RunUntil([&] { return producer.Ran() == 3; }, 10s));
}

TEST(PostedWorkLimit, DiscardedWorkReleasesTheBound) {
  QueueExecutor executor;
  auto limit = std::make_shared<PostedWorkLimit>(2, 1000);
  LimitedProducer producer(limit, executor, 4, 1);
  ASSERT_TRUE(WaitUntil([&] { return producer.Posted() == 2; }));
  executor.Discard();
  ASSERT_TRUE(WaitUntil([&] { return producer.Posted() == 4; }));
  executor.Discard();
  EXPECT_TRUE(WaitUntil([&] { return limit->OutstandingUnits() == 0; }));
}

TEST(PostedWorkLimit, CloseLetsAWaitingProducerGoOnAtOnce) {
  QueueExecutor executor;
  auto limit = std::make_shared<PostedWorkLimit>(1, 1000);
  LimitedProducer producer(limit, executor, 3, 1);
  ASSERT_TRUE(WaitUntil([&] { return producer.Posted() == 1; }));
  EXPECT_FALSE(WaitUntil([&] { return producer.Posted() > 1; }, 50ms));
  limit->Close();
  EXPECT_TRUE(WaitUntil([&] { return producer.Posted() == 3; }));
  EXPECT_EQ(limit->OutstandingUnits(), 3u);
  // Reopened, the bound holds again for the next producer.
  limit->Reopen();
  executor.RunPending();
  EXPECT_TRUE(WaitUntil([&] { return limit->OutstandingUnits() == 0; }));
}

TEST(PostedWorkLimit, TicketsKeepTheLimitAlive) {
  QueueExecutor executor;
  {
    auto limit = std::make_shared<PostedWorkLimit>(4, 1000);
    PostedWorkLimit::Ticket ticket = PostedWorkLimit::Acquire(limit, 10);
    executor.Post([ticket] {});
  }
  // The limit's owner is gone; running the work releases its ticket safely.
  EXPECT_EQ(executor.RunPending(), 1u);
}

}  // namespace
