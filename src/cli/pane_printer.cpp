/*
 * Prints the terminal's texts as the log pane shows them and records the first output error
 * instead of stopping. Print, Write and WriteText all pass bytes through Put and then Flush, and
 * both do nothing once error_ is set. midLine_ records whether the last piece left a line open, so
 * Finish and Close can end the output with a newline. When the output is a terminal, control bytes
 * are shown as escapes.
 */
#include "cli/pane_printer.h"

#include <unistd.h>
#include <cerrno>

#include "support/text_encoding.h"

namespace {

void AppendEscape(std::string& out, const char* prefix, unsigned value, int digits) {
  static const char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += kHex[(value >> shift) & 0xF];
}

std::string ShowVisibly(std::string_view utf8, bool keepFinalReturn, bool keepLineBreaks) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte == '\r' && keepFinalReturn && i + 1 == utf8.size()) {
      out += '\r';
    } else if ((byte < 0x20 && !(keepLineBreaks && (byte == '\n' || byte == '\t'))) ||
               byte == 0x7F) {
      AppendEscape(out, "\\x", byte, 2);
    } else if (byte == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      AppendEscape(out, "\\u", static_cast<unsigned char>(utf8[++i]), 4);
    } else {
      out += utf8[i];
    }
  }
  return out;
}

}  // namespace

std::string ShowControlsVisibly(std::string_view utf8, bool keepFinalReturn) {
  return ShowVisibly(utf8, keepFinalReturn, true);
}

std::string ShowEveryControlVisibly(std::string_view utf8) {
  return ShowVisibly(utf8, false, false);
}

ControlBytes ControlBytesFor(FILE* out) {
  // Escapes are used only on a terminal; pipes and files get the bytes unchanged.
  return isatty(fileno(out)) ? ControlBytes::ShowVisibly : ControlBytes::PassThrough;
}

void PanePrinter::Print(const PaneUnit& unit) {
  if (!printing_)
    return;
  for (const PanePiece& piece : unit) {
    // Each wide unit takes at most three bytes of UTF-8.
    std::string text = WideToUtf8(piece.text, piece.text.size() * 3 + 1);
    if (controls_ == ControlBytes::ShowVisibly)
      text = ShowControlsVisibly(text, piece.lineBreak);
    Put(text);
    if (piece.lineBreak) {
      Put("\n");
      // A line break closes the line, so Finish adds no extra newline after it.
      midLine_ = false;
    } else if (!text.empty()) {
      // Empty pieces leave midLine_ as it was.
      midLine_ = true;
    }
  }
  Flush();
}

void PanePrinter::Write(std::string_view bytes) {
  Put(bytes);
  Flush();
}

void PanePrinter::WriteText(std::string_view utf8) {
  if (controls_ == ControlBytes::ShowVisibly)
    Write(ShowControlsVisibly(utf8));
  else
    Write(utf8);
}

void PanePrinter::Finish() {
  if (midLine_)
    Put("\n");
  midLine_ = false;
  Flush();
}

bool PanePrinter::Close() {
  Finish();
  if (out_ != nullptr) {
    errno = 0;
    // Only the first error is kept, so an fclose failure after an earlier write error leaves that
    // earlier errno in place.
    if (fclose(out_) != 0 && error_ == 0)
      Fail();
    out_ = nullptr;
  }
  return error_ == 0;
}

void PanePrinter::Put(std::string_view bytes) {
  if (error_ != 0 || out_ == nullptr || bytes.empty())
    return;
  errno = 0;
  // The callers' strings outlive this call; cppcheck takes the view for a stored pointer.
  // cppcheck-suppress [danglingTemporaryLifetime, invalidLifetime]
  if (fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size())
    Fail();
}

void PanePrinter::Flush() {
  if (error_ != 0 || out_ == nullptr)
    return;
  errno = 0;
  if (fflush(out_) != 0 || ferror(out_))
    Fail();
}

void PanePrinter::Fail() {
  // Falls back to EIO when the failing call set no errno, so error_ is nonzero after every
  // failure.
  error_ = errno != 0 ? errno : EIO;
}
