// How a logged text becomes pieces of the log pane.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One piece of the pane: text to append, then a line break when lineBreak is set.
struct PanePiece {
  std::u16string text;
  bool lineBreak = false;
  bool operator==(const PanePiece&) const = default;
};

// The pieces of one logged text, appended together.
using PaneUnit = std::vector<PanePiece>;

inline constexpr size_t kPanePieceBytes = 4096;  // a piece is cut to this many bytes
inline constexpr size_t kPanePieceUnits =
    4096;  // its wide form, line break and terminator included

// Splits narrow text (system code page) the way the log pane shows it:
//  - exactly "\n" gives one empty line;
//  - otherwise the text is split at "\n" and empty pieces are dropped, so runs of
//    newlines and newlines at either end add no empty lines;
//  - each piece is cut to 4096 bytes and converted to wide text;
//  - every piece gets a line break when the text held a "\n" anywhere, none
//    otherwise, so the next text continues on the same line;
//  - a piece whose wide form with its line break would not fit 4096 units (the
//    terminator counted) is cut at a character boundary, keeping the line break.
// Carriage returns pass through unchanged.
PaneUnit SplitLogText(std::string_view text);
