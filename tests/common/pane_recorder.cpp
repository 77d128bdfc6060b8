/*
 * Converts the recorded pane units to UTF-8 text, keeping each piece's order and writing "\r\n"
 * for each line break.
 */
#include "common/pane_recorder.h"

#include "support/text_encoding.h"

namespace ovtest {

std::string Utf8(const std::u16string& text) {
  // Three bytes per UTF-16 unit plus one is enough: a lone unit takes at most three UTF-8 bytes,
  // and a surrogate pair takes four for its two units.
  return WideToUtf8(text, text.size() * 3 + 1);
}

std::string RenderPane(const std::vector<PaneUnit>& units) {
  std::string out;
  for (const auto& unit : units) {
    for (const auto& piece : unit) {
      out += Utf8(piece.text);
      if (piece.lineBreak)
        out += "\r\n";
    }
  }
  return out;
}

std::string PaneRecorder::Text() const {
  return RenderPane(Units());
}

}  // namespace ovtest
