#include "sim/sim_log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ovsim {

void Log(const char* format, ...) {
  char line[2048];
  static constexpr char kPrefix[] = "ovterminal-sim: ";
  size_t used = sizeof kPrefix - 1;
  memcpy(line, kPrefix, used);

  // The message is cut to what fits before the newline.
  const size_t room = sizeof line - used - 1;  // bytes vsnprintf may use, its NUL included
  va_list arguments;
  va_start(arguments, format);
  const int written = vsnprintf(line + used, room, format, arguments);
  va_end(arguments);
  if (written > 0)
    used += std::min(static_cast<size_t>(written), room - 1);
  line[used++] = '\n';

  // One write per line keeps lines whole when several processes share the stream.
  const char* next = line;
  while (used > 0) {
    ssize_t sent = write(STDERR_FILENO, next, used);
    if (sent <= 0)
      return;
    next += sent;
    used -= static_cast<size_t>(sent);
  }
}

}  // namespace ovsim
