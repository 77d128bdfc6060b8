/*
 * Keeps the sent console lines for Up/Down recall and submits a typed line: the line is checked,
 * cut, converted to the code page, remembered and sent as a shell line.
 */
#include "models/debug/console_history.h"

#include <algorithm>

#include "session/shell_line.h"
#include "support/text_encoding.h"

void ConsoleHistory::Remember(const std::string& line) {
  // Removing equal entries first keeps each line once: history [b, a] plus a becomes [a, b].
  entries_.erase(std::remove(entries_.begin(), entries_.end(), line), entries_.end());
  entries_.push_front(line);
  position_ = 0;
}

std::optional<std::u16string> ConsoleHistory::Up() {
  if (position_ >= entries_.size())
    return std::nullopt;
  return AnsiToWide(entries_[position_++]);
}

std::optional<std::u16string> ConsoleHistory::Down() {
  // With [a, b, c], Up, Up shows a then b and leaves position 2; Down moves to 1 and shows b
  // again.
  if (position_ > 0)
    --position_;
  if (position_ >= entries_.size())
    return std::nullopt;
  return AnsiToWide(entries_[position_]);
}

std::optional<UnwritableCharacter> CheckConsoleLine(std::u16string_view consoleText) {
  return FirstUnwritableCharacter(CutWideText(consoleText, kConsoleLineCharacters),
                                  TextDestination::ShellLine);
}

bool SubmitConsoleLine(DeviceSession& session, ConsoleHistory& history,
                       std::u16string_view consoleText) {
  if (CheckConsoleLine(consoleText))
    return false;
  const std::string line = WideToAnsi(CutWideText(consoleText, kConsoleLineCharacters));
  if (line.empty())
    return false;
  history.Remember(line);
  SendShellLine(session, line);
  return true;
}
