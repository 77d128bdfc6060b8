// Prints what the session logs the way the window's log pane shows it: a pane
// line break becomes one "\n", and the text is written as UTF-8.
#pragma once

#include <cstdio>

#include "session/log_split.h"

class PanePrinter {
 public:
  explicit PanePrinter(FILE* out) : out_(out) {}

  // Only what is logged while printing is on reaches the output.
  void SetPrinting(bool on) { printing_ = on; }
  void Print(const PaneUnit& unit);
  // Ends a line left open by a text without a newline, so the shell's prompt
  // starts on a line of its own.
  void Finish();

 private:
  FILE* out_;
  bool printing_ = false;
  bool midLine_ = false;
};
