/*
 * Splits one command line into the words a POSIX shell would pass to the command, in one
 * left-to-right scan that refuses at the first construct whose outcome would depend on the
 * terminal or would run something else. SplitShellWords keeps the word being built and a flag
 * saying it has begun, so an empty quote still yields an empty word; a blank or the end of the
 * line closes the word. A refusal returns a fresh ShellWords at once, so ok stays false and any
 * words gathered so far are dropped.
 */
#include "sim/shell_words.h"

namespace ovsim {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Whether "$" followed by next starts an expansion. A "$" before anything
// else (a blank, the end, a quote, "/") is an ordinary character.
bool StartsExpansion(char next) {
  return IsNameStart(next) || (next >= '0' && next <= '9') ||
         std::string_view("{(@*#?-$!").find(next) != std::string_view::npos;
}

ShellWords Refuse(std::string why) {
  ShellWords result;
  result.error = std::move(why);
  return result;
}

const char* ExpansionName(char next) {
  if (next == '(')
    return "command substitution $( )";
  return "parameter expansion $";
}

}  // namespace

ShellWords SplitShellWords(std::string_view line) {
  ShellWords result;
  std::string word;
  bool inWord = false;  // a word has begun, even if it is still empty
  // Pushes only a begun word, so a run of blanks makes no empty words, while '' after a blank
  // gives one empty word.
  auto endWord = [&] {
    if (inWord)
      result.words.push_back(word);
    word.clear();
    inWord = false;
  };
  // Gives '\0' past the end; StartsExpansion('\0') is false, so a $ at the very end of the line
  // stays an ordinary character.
  auto next = [&](size_t i) { return i + 1 < line.size() ? line[i + 1] : '\0'; };

  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (IsBlank(c)) {
      endWord();
      ++i;
    } else if (c == '\'') {
      // Single quotes have no escapes: the word takes every byte up to the next quote, a newline
      // or backslash included.
      const size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos)
        return Refuse("unterminated single quote");
      word.append(line.substr(i + 1, close - i - 1));
      inWord = true;
      i = close + 1;
    } else if (c == '"') {
      inWord = true;
      ++i;
      for (;;) {
        if (i >= line.size())
          return Refuse("unterminated double quote");
        const char d = line[i];
        if (d == '"') {
          ++i;
          break;
        }
        // Example: "a\$b" gives a$b, while "a\x" keeps both characters, because the backslash
        // stands before no listed character.
        if (d == '\\' && i + 1 < line.size() &&
            std::string_view("$`\"\\\n").find(line[i + 1]) != std::string_view::npos) {
          if (line[i + 1] != '\n')
            word += line[i + 1];
          i += 2;
        } else if (d == '`') {
          return Refuse("command substitution ` inside double quotes");
        } else if (d == '$' && StartsExpansion(next(i))) {
          return Refuse(std::string(ExpansionName(next(i))) + " inside double quotes");
        } else {
          word += d;
          ++i;
        }
      }
    } else if (c == '\\') {
      // The escaped character is taken as it is, even a blank, quote, # or ~; a backslash-newline
      // pair adds nothing and does not begin a word.
      if (i + 1 >= line.size())
        return Refuse("backslash at the end of the line");
      if (line[i + 1] != '\n') {
        word += line[i + 1];
        inWord = true;
      }
      i += 2;
    } else if (c == '#' && !inWord) {
      break;  // a comment: the rest of the line is no part of the command
    } else if (c == '~' && !inWord) {
      return Refuse("tilde expansion ~");
    } else if (c == '`') {
      return Refuse("command substitution `");
    } else if (c == '$' && StartsExpansion(next(i))) {
      return Refuse(ExpansionName(next(i)));
    } else if (c == '&') {
      // && is checked first; then anything but blanks after the & refuses. Example: "ls &" gives
      // [ls] with background set, "a & b" is refused.
      const size_t rest = line.find_first_not_of(" \t", i + 1);
      if (next(i) == '&')
        return Refuse("control operator &&");
      if (rest != std::string_view::npos)
        return Refuse("control operator & before the end of the line");
      endWord();
      result.background = true;
      i = line.size();
    } else if (c == '\n') {
      return Refuse("newline outside quotes");
    } else if (c == ';' || c == '|') {
      // Example: || is reported as "control operator ||", a lone ; as "control operator ;".
      const bool doubled = next(i) == c;
      return Refuse(std::string("control operator ") + c + (doubled ? std::string(1, c) : ""));
    } else if (c == '<' || c == '>') {
      return Refuse(std::string("redirection ") + c);
    } else if (c == '(' || c == ')') {
      return Refuse(std::string("subshell ") + c);
    } else if (c == '*' || c == '?' || c == '[') {
      // The shell would put in the names of matching files, which only the terminal knows.
      return Refuse(std::string("pathname expansion ") + c);
    } else {
      word += c;
      inWord = true;
      ++i;
    }
  }
  // Closes the last word, which the loop leaves open when the line ends without a blank.
  endWord();
  result.ok = true;
  return result;
}

}  // namespace ovsim
