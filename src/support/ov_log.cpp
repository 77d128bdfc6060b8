#include "support/ov_log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

thread_local char ov_log_buffer[OV_LOG_MESSAGE_LIMIT + 1];

namespace {

std::mutex& OutputLock() {
  static std::mutex lock;
  return lock;
}

OvLogWriter& Writer() {
  static OvLogWriter writer;
  return writer;
}

uint32_t MillisecondsSinceStart() {
#ifdef _WIN32
  return static_cast<uint32_t>(GetTickCount());
#else
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);  // wraps like a 32-bit tick
#endif
}

void Timestamp(char (&out)[64]) {
  time_t now = time(nullptr);
  tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  if (strftime(out, sizeof out, "[%Y/%m/%d %H:%M:%S]", &local) == 0)
    out[0] = '\0';
}

}  // namespace

bool ov_log_enabled(const char* channel) {
  if (channel == nullptr)
    return false;
  if (strcmp(channel, "OV_INFO") == 0 || strcmp(channel, "OV_ERROR") == 0 ||
      strcmp(channel, "OV_WARN") == 0) {
    return true;
  }
  // Read on every test on purpose: a changed environment applies to the next message.
  const char* value = getenv(channel);
  return value != nullptr && strcmp(value, "1") == 0;
}

void ov_log_print(const char* channel) {
  const bool console = ov_log_enabled("OV_LOG_CONSOLE");
  if (!console && !ov_log_enabled("OV_LOG_CALLBACK"))
    return;

  char timestamp[64];
  Timestamp(timestamp);

  char tag[24];
  (void)snprintf(tag, sizeof tag, "[%.16s]:", channel);

  // The line is assembled apart from the message, then written back over it.
  thread_local char line[OV_LOG_LINE_LIMIT];
  // Longer lines are cut to the line buffer on purpose.
  int written;
  if (ov_log_enabled("OV_LOG_MS")) {
    written = snprintf(line, sizeof line, "%s [%lums] %-8s %s", timestamp,
                       static_cast<unsigned long>(MillisecondsSinceStart()), tag, ov_log_buffer);
  } else {
    written = snprintf(line, sizeof line, "%s %-8s %s", timestamp, tag, ov_log_buffer);
  }
  if (written < 0)
    return;
  size_t length = strlen(line);
  memcpy(ov_log_buffer, line, length + 1);
  if (console) {
    ov_log_buffer[length++] = '\n';
    ov_log_buffer[length] = '\0';
  }

  std::lock_guard<std::mutex> hold(OutputLock());
  if (Writer()) {
    Writer()(std::string_view(ov_log_buffer, length));
    return;
  }
  // Output errors are of no consequence to the caller.
  (void)fwrite(ov_log_buffer, 1, length, stdout);
  (void)fflush(stdout);
}

void ov_log_set_writer(OvLogWriter writer) {
  std::lock_guard<std::mutex> hold(OutputLock());
  Writer() = std::move(writer);
}
