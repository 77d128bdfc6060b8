// How a POSIX shell would read a command line, without running anything: the
// argument vector it would hand to the command, or why the line is no single
// simple command whose arguments can be known in advance.
//
// Read as a shell reads it:
//   - blanks (space, tab) separate words; a word exists as soon as any part of
//     it (even an empty quote '' or "") has been read;
//   - '...' keeps everything up to the next ' as it is;
//   - "..." keeps everything but \ before $ ` " \ or a newline, which stands
//     for that character (a backslash-newline pair vanishes); other
//     backslashes stay;
//   - outside quotes a backslash makes the next character ordinary (a
//     backslash-newline pair vanishes);
//   - an unquoted # at the start of a word begins a comment to the end of the line;
//   - one unquoted & at the end (blanks may follow) runs the command in the
//     background and is no word;
//   - quoted or backslash-escaped pattern characters (* ? [) stay as they are;
//     leading NAME=value words are taken as words.
// Refused (with the reason), because the shell would run something else or
// put in text only the terminal knows:
//   - an unterminated quote, or a backslash at the very end;
//   - an unquoted control operator or redirection: ; & (but the last) | < > ( )
//     or a newline;
//   - command substitution (` or $( ), also inside "...";
//   - parameter or arithmetic expansion ($NAME, ${...}, $1, $$, $?, ...), also
//     inside "...";
//   - tilde expansion (an unquoted ~ at the start of a word);
//   - pathname expansion (an unquoted * ? or [ anywhere in a word): the words
//     would be the names of the terminal's files that match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ovsim {

struct ShellWords {
  bool ok = false;
  std::vector<std::string> words;  // when ok
  bool background = false;         // a final unquoted &
  std::string error;               // when not ok: why, in a few words
};

ShellWords SplitShellWords(std::string_view line);

}  // namespace ovsim
