// The support library's thread record.
#pragma once

#include <atomic>
#include <thread>

using ov_thread_fn = void (*)(void* argument);

struct ov_thread {
  std::thread handle;
  std::atomic<int> running{0};  // 1 while the function runs, 0 once it has returned
  void* argument = nullptr;
  ov_thread_fn function = nullptr;
};

// Fills the record and starts a thread running function(argument).
// Returns 0, or -1 when the record or the function is absent or no thread can be started.
int ov_thread_start(ov_thread* record, ov_thread_fn function, void* argument);

// Waits, without a limit, until the record's thread has ended. Safe to call twice.
void ov_thread_join(ov_thread* record);
