/*
 * Starts a thread that calls the record's stored function with its argument and then clears
 * running; joining waits for that thread only when it is still joinable.
 */
#include "support/ov_thread.h"

#include <system_error>

int ov_thread_start(ov_thread* record, ov_thread_fn function, void* argument) {
  if (record == nullptr || function == nullptr)
    return -1;
  record->argument = argument;
  record->function = function;
  record->running = 1;
  try {
    // The thread reaches the record through its pointer, so the record must outlive the thread.
    record->handle = std::thread([record] {
      record->function(record->argument);
      record->running = 0;
    });
  } catch (const std::system_error&) {
    record->running = 0;
    return -1;
  }
  return 0;
}

void ov_thread_join(ov_thread* record) {
  if (record != nullptr && record->handle.joinable())
    record->handle.join();
}
