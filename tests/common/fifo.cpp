#include "common/fifo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace ovtest {

bool MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0666) == 0)
    return true;
  ADD_FAILURE() << "mkfifo(" << path << "): " << strerror(errno);
  return false;
}

bool EndsWithoutWaitingOnFifo(const std::string& fifoPath, const std::function<void()>& work,
                              std::chrono::milliseconds deadline) {
  std::mutex lock;
  std::condition_variable endedSignal;
  std::atomic<bool> ended{false};
  bool unblocked = false;
  std::thread watchdog([&] {
    {
      std::unique_lock<std::mutex> hold(lock);
      if (endedSignal.wait_for(hold, deadline, [&] { return ended.load(); }))
        return;
      unblocked = true;
    }
    // A reader blocked in open wakes when a writer comes and reads the end of
    // the file once it has gone; a blocked writer wakes for the reader, which
    // takes whatever it writes.
    const int reader = open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
      close(writer);
    char sink[4096];
    while (!ended.load()) {
      if (reader < 0 || read(reader, sink, sizeof sink) <= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (reader >= 0)
      close(reader);
  });
  work();
  {
    std::lock_guard<std::mutex> hold(lock);
    ended = true;
  }
  endedSignal.notify_all();
  watchdog.join();
  return !unblocked;
}

}  // namespace ovtest
