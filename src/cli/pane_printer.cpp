#include "cli/pane_printer.h"

#include "support/text_encoding.h"

void PanePrinter::Print(const PaneUnit& unit) {
  if (!printing_)
    return;
  for (const PanePiece& piece : unit) {
    // Each wide unit takes at most three bytes of UTF-8.
    const std::string text = WideToUtf8(piece.text, piece.text.size() * 3 + 1);
    fwrite(text.data(), 1, text.size(), out_);
    if (piece.lineBreak) {
      fputc('\n', out_);
      midLine_ = false;
    } else if (!text.empty()) {
      midLine_ = true;
    }
  }
  fflush(out_);
}

void PanePrinter::Finish() {
  if (midLine_)
    fputc('\n', out_);
  midLine_ = false;
  fflush(out_);
}
