#include "session/log_split.h"

#include "support/text_encoding.h"

PaneUnit SplitLogText(std::string_view text) {
  PaneUnit unit;
  if (text == "\n") {
    unit.push_back({u"", true});
    return unit;
  }
  const bool lineBreak = text.find('\n') != std::string_view::npos;
  // The pane's line break is two units ("\r\n"); keep room for it and the terminator.
  const size_t capacity = lineBreak ? kPanePieceUnits - 2 : kPanePieceUnits;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      piece = CutAnsiText(piece, kPanePieceBytes);  // never half a character
      unit.push_back({AnsiToWide(piece, capacity), lineBreak});
    }
    start = end + 1;
  }
  return unit;
}
