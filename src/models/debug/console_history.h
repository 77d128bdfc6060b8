// The debug page's console: a shell line typed and sent with Enter, and the
// lines sent before, recalled with Up and Down.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "support/text_encoding.h"

class DeviceSession;

// The console is read up to this many characters.
inline constexpr size_t kConsoleLineCharacters = 255;

// The lines sent from the console, most recent first, each once (in the system
// code page), and the position of the next recall. It lives as long as the
// program and is never saved.
class ConsoleHistory {
 public:
  // A line was sent: any equal entry goes, the line goes to the front, and the
  // next Up recalls it.
  void Remember(const std::string& line);
  // Up: the entry at the position, as console text, and the position moves on;
  // nothing (and no move) when there is no entry there.
  std::optional<std::u16string> Up();
  // Down: the position moves back one (not below 0), then the entry there, as
  // console text; nothing when there is none.
  std::optional<std::u16string> Down();

  const std::deque<std::string>& Entries() const { return entries_; }
  size_t HistoryPosition() const { return position_; }

 private:
  std::deque<std::string> entries_;
  size_t position_ = 0;
};

// The first character of the console's text (as far as it is read) that
// cannot go to the terminal's shell as typed: one the code page lacks, or a
// double-byte one whose second byte the shell reads as syntax ("東" ends in
// "|"). nullopt when the line can go.
std::optional<UnwritableCharacter> CheckConsoleLine(std::u16string_view consoleText);

// Enter in the console with its text: the first 255 characters in the system
// code page; when that is empty nothing happens. Otherwise the line is
// remembered, logged (the line, then "\n") and sent as a shell request, with no
// connection test of its own (SendToTerminal logs "not connected\n" after the
// line). A line CheckConsoleLine refuses is neither sent, logged nor remembered. Returns whether a
// line went, so the console is to be emptied.
bool SubmitConsoleLine(DeviceSession& session, ConsoleHistory& history,
                       std::u16string_view consoleText);
