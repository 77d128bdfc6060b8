// Prints what the session logs the way the window's log pane shows it: a pane
// line break becomes one "\n", and the text is written as UTF-8. It is also the
// one writer of standard output, so every write is checked in one place.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "session/log_split.h"

// What happens to control characters in the terminal's texts.
enum class ControlBytes {
  // Every byte as it came: output that goes to a file or a pipe.
  PassThrough,
  // Output that goes to a console: control characters that could move the
  // cursor, rewrite the screen or retitle the window are shown as text.
  ShowVisibly,
};

// The controls a console would act on, shown as text: C0 controls other than
// "\n" and "\t" and DEL as "\x1b" (two lower-case hex digits), C1 controls
// (U+0080 to U+009F, two bytes in UTF-8) as "\u009b". A carriage return right
// before the end of the text is kept when keepFinalReturn is set: followed by a
// line break it only ends the line, as terminals end their lines with "\r\n".
// Everything else, multi-byte characters included, is kept as it is.
std::string ShowControlsVisibly(std::string_view utf8, bool keepFinalReturn = false);

// The same for text that must stay one line (a table's cell): "\n" and "\t"
// are shown as text too ("\x0a", "\x09").
std::string ShowEveryControlVisibly(std::string_view utf8);

// Standard output of a console or not: ShowVisibly for a terminal, PassThrough
// otherwise.
ControlBytes ControlBytesFor(FILE* out);

class PanePrinter {
 public:
  PanePrinter(FILE* out, ControlBytes controls) : out_(out), controls_(controls) {}

  // Only what is logged while printing is on reaches the output.
  void SetPrinting(bool on) { printing_ = on; }
  void Print(const PaneUnit& unit);
  // Writes bytes unchanged, whether printing is on or not: a command's result
  // (get-config's JSON, the usage text).
  void Write(std::string_view bytes);
  // Writes text that holds what terminals sent (UTF-8; a discovery listing):
  // on a console with control characters shown as ShowControlsVisibly shows
  // them, otherwise unchanged. Whether printing is on or not.
  void WriteText(std::string_view utf8);
  // Ends a line left open by a text without a newline, so the shell's prompt
  // starts on a line of its own.
  void Finish();
  // Finish, then flush and close the output: the last chance to learn that
  // buffered bytes never arrived. False when any write failed.
  bool Close();

  // errno of the first write that failed (EIO when the library left none), 0
  // while every write succeeded. After a failure nothing more is written.
  int WriteError() const { return error_; }

 private:
  void Put(std::string_view bytes);
  void Flush();
  void Fail();

  FILE* out_;
  ControlBytes controls_;
  bool printing_ = false;
  bool midLine_ = false;
  int error_ = 0;
};
