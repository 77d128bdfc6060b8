// Named log channels of the support library.
//
// OV_INFO, OV_WARN and OV_ERROR are always on; any other channel is on when the
// environment variable of its name is exactly "1". Lines are produced only when
// OV_LOG_CONSOLE or OV_LOG_CALLBACK is "1"; OV_LOG_MS adds a millisecond tick.
//
// Calling pattern (the OV_LOG macro below does exactly this):
//   if (ov_log_enabled("OV_IPC")) {
//     snprintf(ov_log_buffer, OV_LOG_MESSAGE_LIMIT, "...", ...);
//     ov_log_print("OV_IPC");
//   }
//
// ov_log_buffer is per thread, so two threads running the pattern at once never
// mix their messages, and each finished line leaves in one locked write.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string_view>

inline constexpr size_t OV_LOG_MESSAGE_LIMIT = 2048;  // bytes formatted, terminator included
inline constexpr size_t OV_LOG_LINE_LIMIT = 2048;  // bytes of a finished line, terminator included

// The message buffer: 2048 bytes of text plus a terminating NUL. After
// ov_log_print it holds the finished line.
extern thread_local char ov_log_buffer[OV_LOG_MESSAGE_LIMIT + 1];

bool ov_log_enabled(const char* channel);
void ov_log_print(const char* channel);

// Where finished lines go: standard output unless a test installs a writer.
// The writer gets each line exactly as it would be written, newline included
// when OV_LOG_CONSOLE is on. Pass nullptr to go back to standard output.
using OvLogWriter = std::function<void(std::string_view line)>;
void ov_log_set_writer(OvLogWriter writer);

#define OV_LOG(channel, ...)                                                                 \
  do {                                                                                       \
    if (ov_log_enabled(channel)) {                                                           \
      int ov_log_written_ = std::snprintf(ov_log_buffer, OV_LOG_MESSAGE_LIMIT, __VA_ARGS__); \
      (void)ov_log_written_; /* longer messages are cut on purpose */                        \
      ov_log_print(channel);                                                                 \
    }                                                                                        \
  } while (0)
