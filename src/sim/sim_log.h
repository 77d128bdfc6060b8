// Diagnostics of the simulator. Everything it reports goes to standard error:
// standard output carries only the "listening HOST:PORT" lines, so whoever starts
// the simulator never has to drain that pipe.
#pragma once

namespace ovsim {

// Writes "ovterminal-sim: " followed by the formatted text and a newline, in one write.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ovsim
