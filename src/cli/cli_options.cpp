/*
 * Parses ovconfigctl's global options into CliOptions. A leading run of words starting with "--"
 * is read as --help, --terminal or --wait, with the value taken after "=" or from the next word.
 * The first other word becomes the command, and the words after it are its arguments. Problems
 * come back as a one-line message in the variant instead of an exception.
 */
#include "cli/cli_options.h"

#include <charconv>

#include "session/device_session.h"
#include "support/text_encoding.h"

// from_chars must consume the whole text, so "", "12ms" and " 12" fail, and a number beyond int's
// range fails with a range error; "-5" parses but is refused as negative.
bool ParseMilliseconds(const std::string& text, int* out) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0)
    return false;
  *out = value;
  return true;
}

std::variant<CliOptions, std::string> ParseCliOptions(const std::vector<std::string>& args) {
  CliOptions options;
  size_t i = 0;
  // Global options come before the command; what follows the command is its own.
  for (; i < args.size(); ++i) {
    std::string arg = args[i];
    // A bare "--" ends the global options, and the word after it is taken as the command even if
    // it starts with "--".
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.rfind("--", 0) != 0)
      break;
    std::string value;
    bool hasValue = false;
    if (const size_t equals = arg.find('='); equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
      hasValue = true;
    }
    if (arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg != "--terminal" && arg != "--wait")
      return "unknown option '" + arg + "'";
    if (!hasValue) {
      if (i + 1 >= args.size())
        return "option '" + arg + "' needs a value";
      // The next word is taken as the value even when it looks like an option.
      value = args[++i];
    }
    if (arg == "--terminal") {
      if (value.empty())
        return "option '--terminal' needs an address";
      // The window's address box holds 127 characters; a longer address would be
      // cut, and a cut address can name another host or port.
      std::u16string typed;
      try {
        typed = Utf8ToWide(value);
      } catch (const std::exception&) {
      }
      if (typed.size() > kAddressBoxCharacters)
        return "option '--terminal' takes at most " + std::to_string(kAddressBoxCharacters) +
               " characters";
      options.terminal = value;
    } else if (!ParseMilliseconds(value, &options.waitMs)) {
      return "option '--wait' takes milliseconds (a whole number of 0 or more), not '" + value +
             "'";
    }
  }
  if (i < args.size()) {
    options.command = args[i++];
    options.arguments.assign(args.begin() + static_cast<long>(i), args.end());
  }
  if (options.command.empty() && !options.help)
    return "no command given";
  return options;
}
