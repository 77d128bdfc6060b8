/*
 * Parses a full ovconfigctl command line against the declared commands, and builds the --help text
 * and usage lines from the same declarations. ParseCommandLine reads global options up to the
 * first word not starting with "--" and checks --terminal. It then looks the command up by name
 * and passes the rest to ParseCommandArguments, which fills CliArguments and checks counts,
 * exclusions and required options. Both stages share ReadOption and return problems as a message
 * string in the variant. CliArguments keeps a pointer to the declared options, so querying an
 * option the command never declared throws logic_error instead of reading as absent.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>

#include "session/device_session.h"
#include "support/text_encoding.h"

namespace {

// Names match exactly and case-sensitively, and the first declaration that matches wins.
const CliOption* FindOption(const std::vector<CliOption>& options, std::string_view name) {
  for (const CliOption& option : options) {
    if (name == option.name)
      return &option;
  }
  return nullptr;
}

// Example with least 0 and most INT_MAX: "1500" gives 1500, while "1e3", "+5", "" and
// "99999999999" (beyond int) give nothing.
std::optional<int> ReadNumber(const std::string& text, const CliNumber& number) {
  int value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < number.least ||
      value > number.most) {
    return std::nullopt;
  }
  return value;
}

bool IsOption(const std::string& word) {
  // "--" alone is not an option, because it ends options, and single-dash words such as "-x" count
  // as positionals.
  return word.size() > 2 && word.rfind("--", 0) == 0;
}

// Reads the option at words[index] (and its value, moving index past it) into
// out. misplaced: options that are known, but not here.
std::optional<std::string> ReadOption(const std::vector<CliOption>& declared,
                                      const std::vector<CliOption>* misplaced,
                                      const std::vector<std::string>& words, size_t& index,
                                      CliArguments& out) {
  // A value may follow "=" in the same word, even an empty one: "--wait=" gives the empty value,
  // which then fails as a number.
  std::string name = words[index];
  std::optional<std::string> value;
  if (const size_t equals = name.find('='); equals != std::string::npos) {
    value = name.substr(equals + 1);
    name.resize(equals);
  }
  const CliOption* option = FindOption(declared, name);
  if (option == nullptr) {
    // misplaced is the global list while a command's options are read, so "--wait" after the
    // command gets a hint to move it; it is null while the globals themselves are read.
    if (misplaced != nullptr && FindOption(*misplaced, name) != nullptr)
      return name + " is a global option: put it before the command";
    return "unknown option '" + name + "'";
  }
  if (option->value == nullptr) {
    if (value)
      return "option '" + name + "' takes no value";
    // A flag is stored with an empty value; Has only checks presence, so giving the flag twice
    // changes nothing.
    out.values[name] = "";
    return std::nullopt;
  }
  if (!value) {
    if (index + 1 >= words.size())
      return "option '" + name + "' needs a value";
    // The next word is taken even if it starts with "--", so "--protocol --wiegand" makes
    // "--wiegand" the protocol's text.
    value = words[++index];
  }
  if (option->number) {
    const std::optional<int> number = ReadNumber(*value, *option->number);
    if (!number)
      return "option '" + name + "' takes " + option->number->says + ", not '" + *value + "'";
    // The number and its text are both stored, and a repeated option overwrites both, so the last
    // one given counts.
    out.numbers[name] = *number;
  }
  out.values[name] = *value;
  return std::nullopt;
}

std::string Placeholder(const CliPositional& positional) {
  switch (positional.occurs) {
    case CliOccurs::Once:
      return positional.name;
    case CliOccurs::Optional:
      return std::string("[") + positional.name + "]";
    case CliOccurs::Repeated:
      return std::string("[") + positional.name + "...]";
    case CliOccurs::OnceOrMore:
      return std::string(positional.name) + "...";
  }
  return positional.name;
}

bool IsRepeated(const CliPositional& positional) {
  return positional.occurs == CliOccurs::Repeated || positional.occurs == CliOccurs::OnceOrMore;
}

// Column layout of --help: "  LEFT  TEXT", TEXT starting at column.
void AddHelpLine(std::string& help, const std::string& left, std::string_view text, size_t column) {
  std::string line = "  " + left;
  // The left part always gets at least two spaces after it: for column 28, a 31-character line is
  // padded to 33, so its text starts past the column.
  line.resize(std::max(line.size() + 2, column), ' ');
  // Lines of the text after the first are indented to its column.
  size_t start = 0;
  // Each newline in the text starts a new output line padded to the column, so --wait's two-line
  // help lines up under its first line.
  for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    help += line;
    help.append(text.substr(start, end - start)).append("\n");
    line.assign(column, ' ');
  }
  help += line;
  help.append(text.substr(start)).append("\n");
}

std::string OptionSynopsis(const CliOption& option) {
  std::string text = option.name;
  if (option.value != nullptr)
    text += std::string(" ") + option.value;
  return option.required ? text : "[" + text + "]";
}

}  // namespace

bool CliArguments::Has(std::string_view option) const {
  // Also throws when declared is unset, as in a default-built CliArguments.
  if (declared == nullptr || FindOption(*declared, option) == nullptr)
    throw std::logic_error("option '" + std::string(option) + "' is not declared");
  return values.find(option) != values.end();
}

const std::string* CliArguments::Value(std::string_view option) const {
  if (!Has(option))
    return nullptr;
  return &values.find(option)->second;
}

std::optional<int> CliArguments::Number(std::string_view option) const {
  // Has runs first, so an undeclared option throws its own message before declared is dereferenced
  // on the next line.
  const bool given = Has(option);
  if (!FindOption(*declared, option)->number)
    throw std::logic_error("option '" + std::string(option) + "' is no number");
  if (!given)
    return std::nullopt;
  // ReadOption stores a numeric option in both maps, so when Has found it in values this lookup
  // finds it too.
  return numbers.find(option)->second;
}

int CliArguments::Number(std::string_view option, int fallback) const {
  return Number(option).value_or(fallback);
}

const std::vector<CliOption>& GlobalCliOptions() {
  // A function-local static, built once, so CliArguments::declared and the misplaced-option check
  // can point at it for the program's life.
  static const std::vector<CliOption> options = {
      {.name = "--terminal",
       .value = "ADDR",
       .help = "host name or IPv4 address, optionally :PORT (default 127.0.0.1,\nport 13202)"},
      {.name = "--wait",
       .value = "MS",
       .help = "how long to wait for the terminal's answers (default 1000); a\n"
               "deadline, whatever the terminal sends",
       .number = CliNumber{0, INT_MAX, "milliseconds (a whole number from 0 to 2147483647)"}},
      {.name = "--help", .help = "show this text"},
  };
  return options;
}

std::variant<CliArguments, std::string> ParseCommandArguments(const CliCommand& command,
                                                              const std::vector<std::string>& words,
                                                              bool optionsEnded) {
  CliArguments read;
  read.declared = &command.options;
  // After "--" every word, including another "--", is positional. Before it, "--" itself is
  // dropped, and words not shaped like options are positional wherever they appear, so options and
  // positionals may be mixed.
  for (size_t i = 0; i < words.size(); ++i) {
    if (optionsEnded || !IsOption(words[i])) {
      if (words[i] == "--" && !optionsEnded)
        optionsEnded = true;
      else
        read.positional.push_back(words[i]);
      continue;
    }
    if (auto error = ReadOption(command.options, &GlobalCliOptions(), words, i, read))
      return *error;
  }
  size_t least = 0;
  size_t most = 0;
  for (const CliPositional& positional : command.positionals) {
    // Example: Once, Optional, Repeated give least 1 and most SIZE_MAX, while Once, Optional alone
    // give least 1 and most 2. The (most != SIZE_MAX) term keeps most at SIZE_MAX instead of
    // wrapping.
    least += positional.occurs == CliOccurs::Once || positional.occurs == CliOccurs::OnceOrMore;
    most = IsRepeated(positional) ? SIZE_MAX : most + (most != SIZE_MAX);
  }
  for (const CliOption& option : command.options) {
    // Only the option that carries excludes triggers the check, so naming one side of the pair is
    // enough.
    if (option.excludes != nullptr && read.values.count(option.name) != 0 &&
        read.values.count(option.excludes) != 0) {
      return std::string("options '") + option.excludes + "' and '" + option.name +
             "' cannot go together";
    }
  }
  bool requiredMissing = false;
  for (const CliOption& option : command.options)
    requiredMissing |= option.required && read.values.count(option.name) == 0;
  // Wrong positional counts and missing required options get the whole usage line rather than a
  // specific message.
  if (read.positional.size() < least || read.positional.size() > most || requiredMissing)
    return CommandUsage(command);
  return read;
}

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& words,
                                                        const std::vector<CliCommand>& commands) {
  CommandLine line;
  CliArguments globals;
  globals.declared = &GlobalCliOptions();
  size_t i = 0;
  bool optionsEnded = false;
  for (; i < words.size(); ++i) {
    // A global "--" ends option reading; the next word is still the command, and optionsEnded
    // makes all the command's own words positionals.
    if (words[i] == "--") {
      optionsEnded = true;
      ++i;
      break;
    }
    // The first word not starting with "--" is the command; a "--" word that is no global option
    // fails in ReadOption as unknown.
    if (words[i].rfind("--", 0) != 0)
      break;
    if (auto error = ReadOption(GlobalCliOptions(), nullptr, words, i, globals))
      return *error;
  }
  // Checked in order: empty, then longer than the address box in characters of TypedText's result,
  // then TerminalAddressError's shape check. TypedText throws for text that is not UTF-8 rather
  // than returning.
  if (const std::string* terminal = globals.Value("--terminal")) {
    if (terminal->empty())
      return "option '--terminal' needs an address";
    // The window's address box holds 127 characters; a longer address would be
    // cut, and a cut address can name another host or port.
    if (TypedText(*terminal).size() > kAddressBoxCharacters)
      return "option '--terminal' takes at most " + std::to_string(kAddressBoxCharacters) +
             " characters";
    if (TerminalAddressError(*terminal))
      return "option '--terminal' takes HOST or HOST:PORT (PORT from 1 to 65535), not '" +
             *terminal + "'";
    line.options.terminal = *terminal;
  }
  // Falls back to kDefaultWaitMs when --wait is absent.
  line.options.waitMs = globals.Number("--wait", kDefaultWaitMs);
  line.options.help = globals.Has("--help");
  // With --help, nothing after the globals is read or checked, so no command is needed.
  if (line.options.help)
    return line;
  if (i >= words.size())
    return "no command given";
  const std::string& name = words[i];
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [&](const CliCommand& c) { return name == c.name; });
  if (command == commands.end())
    return "unknown command '" + name + "'";
  // Points into commands, so the vector passed in must outlive the returned CommandLine.
  line.command = &*command;
  auto arguments = ParseCommandArguments(
      *command, std::vector<std::string>(words.begin() + static_cast<long>(i) + 1, words.end()),
      optionsEnded);
  if (auto* error = std::get_if<std::string>(&arguments))
    return *error;
  line.arguments = std::move(std::get<CliArguments>(arguments));
  return line;
}

std::string CommandSynopsis(const CliCommand& command) {
  // Uses the same order as RoffSynopsis: single positionals, then options, then repeated
  // positionals.
  std::string synopsis = command.name;
  for (const CliPositional& positional : command.positionals) {
    if (!IsRepeated(positional))
      synopsis += " " + Placeholder(positional);
  }
  for (const CliOption& option : command.options)
    synopsis += " " + OptionSynopsis(option);
  for (const CliPositional& positional : command.positionals) {
    if (IsRepeated(positional))
      synopsis += " " + Placeholder(positional);
  }
  return synopsis;
}

std::string CommandUsage(const CliCommand& command) {
  return "usage: ovconfigctl [options] " + CommandSynopsis(command);
}

std::string CliHelpText(const std::vector<CliCommand>& commands) {
  std::string help =
      "usage: ovconfigctl [--terminal ADDR] [--wait MS] COMMAND [ARGS]\n"
      "\n"
      "Talks to one terminal over its control port, as the configuration tool's\n"
      "window does, and prints every text the terminal sends within MS\n"
      "milliseconds the way the window's log pane shows it. On a console, control\n"
      "characters from the terminal are shown as text (\\x1b); redirected output keeps\n"
      "every byte.\n"
      "\n"
      "options:\n";
  const auto optionLeft = [](const CliOption& option) {
    return std::string(option.name) + (option.value != nullptr ? " " : "") +
           (option.value != nullptr ? option.value : "");
  };
  // The column is the widest "NAME VALUE" plus two spaces of indent and two of gap: "--terminal
  // ADDR" is 15 characters, so all global help texts start at column 19.
  size_t optionColumn = 0;
  for (const CliOption& option : GlobalCliOptions())
    optionColumn = std::max(optionColumn, optionLeft(option).size());
  for (const CliOption& option : GlobalCliOptions())
    AddHelpLine(help, optionLeft(option), option.help, 2 + optionColumn + 2);
  help += "\ncommands:\n";
  // Commands use a fixed column of 28; a longer synopsis pushes its summary right, since
  // AddHelpLine keeps at least two spaces.
  constexpr size_t kCommandColumn = 28;
  for (const CliCommand& command : commands)
    AddHelpLine(help, CommandSynopsis(command), command.summary, kCommandColumn);
  help +=
      "\n"
      "get-config and set-config make a round trip: get-config --out f.json, edit f.json,\n"
      "set-config f.json.\n"
      "\n"
      "Several terminals: set-config FORM.json TERMINAL... sends the checked form to each\n"
      "(a form with a static address to one only) and prints \"TERMINAL success\", \"failed\",\n"
      "\"no answer\" (none within MS), \"connect failed\", \"not sent: REASON\" or \"connection\n"
      "lost: REASON\" for each; save-server prints the \"[save to all]\" lines of the terminals\n"
      "page and a summary on standard error. Both visit --jobs N terminals at once (default\n"
      "1; fewer, said on standard error, when file descriptors are short), each TERMINAL a\n"
      "host or IPv4 address, optionally :PORT. discover listens on UDP port P (default\n"
      "13209) and prints device ip, server, version, mac, type and serial number of every\n"
      "terminal heard (at most --max-terminals N, default 10000; how many more on standard\n"
      "error).\n"
      "\n"
      "logcat switches streaming off before it ends, also on Ctrl-C (SIGINT) or SIGTERM.\n"
      "\n"
      "Global options go before the command. An option given twice: the last one counts;\n"
      "options that cannot go together (set-proto's --protocol and --wiegand) are bad\n"
      "usage. \"--\" ends a command's options.\n"
      "\n"
      "exit status, the same for every command and any number of terminals:\n"
      "  0  every terminal succeeded\n"
      "  2  bad usage or refused input (a bad option, address or port, text the\n"
      "     terminal's code page cannot write, a form, package or Wi-Fi field the pages\n"
      "     refuse): found before anything is sent, and nothing is sent\n"
      "  3  a terminal could not be reached (\"connect failed\"), a request did not get\n"
      "     through whole (\"REQUEST not sent: REASON\"), the connection was lost before\n"
      "     an answer, or discover cannot listen\n"
      "  1  otherwise: a terminal answered other than success or not within MS (no dump,\n"
      "     no calibration success), or standard output could not be written\n"
      "     (\"ovconfigctl: write error: REASON\")\n"
      "With several terminals the worst counts: 3 over 1 over 0.\n";
  return help;
}

std::optional<std::string> TerminalAddressError(const std::string& address) {
  // Without a colon the whole address is the host. Only the first colon splits, so an address with
  // several colons fails in the port check.
  const size_t colon = address.find(':');
  const std::string_view host = std::string_view(address).substr(0, colon);
  const auto hostCharacter = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Host bytes must be printable and not a space; bytes 0x80 and above pass this check.
    return byte > 0x20 && byte != 0x7F &&
           std::string_view("/\\@?#[]").find(c) == std::string_view::npos;
  };
  // A host name never starts with '-': "--jobs" after "--" is no terminal.
  bool good =
      !host.empty() && host[0] != '-' && std::all_of(host.begin(), host.end(), hostCharacter);
  if (good && colon != std::string::npos) {
    const std::string port = address.substr(colon + 1);
    // The length check comes before stoi, so the port is at most five digits (up to 99999) and
    // cannot overflow int; an empty port and "0" fail.
    good = !port.empty() && port.size() <= 5 &&
           port.find_first_not_of("0123456789") == std::string::npos && std::stoi(port) >= 1 &&
           std::stoi(port) <= 65535;
  }
  if (good)
    return std::nullopt;
  return "a terminal address is HOST or HOST:PORT (PORT from 1 to 65535), not '" + address + "'";
}

std::u16string TypedText(const std::string& argument) {
  // Text that is not UTF-8 is refused with CliRefusedText, showing the readable prefix and the
  // first bad byte in hex: Latin-1 "café" gives "caf..." and byte 0xE9.
  if (const std::optional<size_t> bad = FirstInvalidUtf8Byte(argument)) {
    // The argument as far as it reads, then the byte that does not.
    char byte[8];
    (void)snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(argument[*bad]));
    throw CliRefusedText("\"" + argument.substr(0, *bad) + "...\": byte " + byte +
                         " is not UTF-8 text and cannot be written in the terminal's code page");
  }
  // Utf8ToWide's runtime_error becomes CliUsageError, and other exception types pass through
  // unchanged.
  try {
    return Utf8ToWide(argument);
  } catch (const std::runtime_error& error) {
    throw CliUsageError("an argument cannot be read as UTF-8 text (" + std::string(error.what()) +
                        ")");
  }
}
