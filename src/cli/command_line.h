// ovconfigctl's command line: how a command declares its arguments and options,
// and the one parser that reads every command line by those declarations.
//
//   ovconfigctl [--terminal ADDR] [--wait MS] [--help] COMMAND [ARGS]
//
// The rules, the same for every command:
// - Global options come before the command name; what follows the name is the
//   command's own, its options in any order among its positional arguments.
// - "--name VALUE" and "--name=VALUE" are the same; a flag takes no value.
// - "--" ends the options: every word after it is a positional argument (one
//   before the command name ends the global options and the command's). A word
//   of one dash ("-", "-5") is always a positional argument.
// - An option given twice: each value is checked, the last one counts (a flag
//   given twice is given once). Two options a command declares as excluding
//   each other cannot both be given: a usage error names both.
// - A number option's value is a whole number in its range, checked here.
// - Every mistake is one message, see ParseCommandLine; the caller shows it as
//   "ovconfigctl: MESSAGE (see ovconfigctl --help)" and exits 2.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct CliContext;

inline constexpr const char* kDefaultTerminalAddress = "127.0.0.1";
inline constexpr int kDefaultWaitMs = 1000;

// What the shell's completion offers for a value.
enum class CliCompletion { None, Files, Words };

// A whole number in [least, most]; says how the message names it ("a number
// from 1 to 256" gives "option '--jobs' takes a number from 1 to 256, not '0'").
struct CliNumber {
  int least;
  int most;
  const char* says;
};

struct CliOption {
  const char* name;             // "--jobs"
  const char* value = nullptr;  // the value's name in the usage ("N"); nullptr for a flag
  const char* help = "";        // what it does, for the man page and the global --help
  bool required = false;        // a missing one is a usage error
  std::optional<CliNumber> number = std::nullopt;  // the value is a number, checked by the parser
  CliCompletion completion = CliCompletion::None;
  const char* words = "";          // CliCompletion::Words: the values offered, blank between
  const char* excludes = nullptr;  // an option of the same command that cannot go with this one
};

enum class CliOccurs {
  Once,       // NAME
  Optional,   // [NAME]
  Repeated,   // [NAME...]: zero or more
  OnceOrMore  // NAME...
};

struct CliPositional {
  const char* name;  // "FILE"; "open|close" for fixed words
  CliOccurs occurs = CliOccurs::Once;
  CliCompletion completion = CliCompletion::None;
  const char* words = "";
};

// What one command line gave a command: its positional arguments and options.
struct CliArguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string, std::less<>>
      values;                                        // option -> its last value ("" for a flag)
  std::map<std::string, int, std::less<>> numbers;   // number options, as numbers
  const std::vector<CliOption>* declared = nullptr;  // the command's options

  const std::string& operator[](size_t index) const { return positional.at(index); }
  size_t size() const { return positional.size(); }
  bool empty() const { return positional.empty(); }

  // Whether the option was given (each asks only for a declared option: a name
  // the command does not declare is a programming error, std::logic_error).
  bool Has(std::string_view option) const;
  // The option's last value, nullptr when it was not given.
  const std::string* Value(std::string_view option) const;
  // A number option's value, or fallback when it was not given.
  int Number(std::string_view option, int fallback) const;
  std::optional<int> Number(std::string_view option) const;
};

// One command: its syntax and prose, declared once. --help, the man page's
// COMMANDS section and the bash completion are all made from this.
struct CliCommand {
  const char* name;
  std::vector<CliPositional> positionals = {};
  std::vector<CliOption> options = {};
  const char* summary = "";      // the line of --help
  const char* description = "";  // the man page's paragraph; plain text
  int (*run)(CliContext& context, const CliArguments& arguments) = nullptr;
};

// The options before the command name.
struct CliOptions {
  std::string terminal = kDefaultTerminalAddress;  // read like the window's address box
  int waitMs = kDefaultWaitMs;
  bool help = false;
};

const std::vector<CliOption>& GlobalCliOptions();

struct CommandLine {
  CliOptions options;
  const CliCommand* command = nullptr;  // null only with --help
  CliArguments arguments;
};

// Reads a whole command line (without the program name) against commands.
// Messages: "no command given", "unknown command 'NAME'", "unknown option
// '--NAME'", "option '--NAME' needs a value", "option '--NAME' takes no value",
// "option '--NAME' takes SAYS, not 'VALUE'" (a bad number), "--NAME is a
// global option: put it before the command" (a global option after it),
// "options '--A' and '--B' cannot go together", a bad --terminal (see
// TerminalAddressError), and
// "usage: ovconfigctl [options] SYNOPSIS" for positional arguments too few or
// too many or a required option missing.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& words,
                                                        const std::vector<CliCommand>& commands);

// The command's own part of a command line (the words after its name);
// optionsEnded when a "--" came before the name.
std::variant<CliArguments, std::string> ParseCommandArguments(const CliCommand& command,
                                                              const std::vector<std::string>& words,
                                                              bool optionsEnded = false);

// "save-server --server IP --port P [--reboot] [--jobs N] TERMINAL...": the
// positional arguments that occur once or optionally, then the options, then a
// repeated one.
std::string CommandSynopsis(const CliCommand& command);

// "usage: ovconfigctl [options] SYNOPSIS", the message of a wrong command line.
std::string CommandUsage(const CliCommand& command);

// The full --help text.
std::string CliHelpText(const std::vector<CliCommand>& commands);

// Why address is no terminal address as the command line takes them, or
// nullopt when it is one: HOST or HOST:PORT exactly, HOST not starting with
// '-' and without ':', '/',
// '\\', '@', '?', '#', '[', ']', blanks or control characters, PORT digits only
// from 1 to 65535 ("127.0.0.1:13202:1" and "127.0.0.1:13202/x" are refused, not
// cut to port 13202). The message reads "a terminal address is HOST or
// HOST:PORT (PORT from 1 to 65535), not 'ADDRESS'".
std::optional<std::string> TerminalAddressError(const std::string& address);

// A command-line argument that cannot be read as text; main reports it as bad usage.
class CliUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text the terminal would not get as typed; main says only the message.
class CliRefusedText : public CliUsageError {
 public:
  using CliUsageError::CliUsageError;
};

// A command-line argument as the window's field would hold it typed (the
// locale's encoding is UTF-8). Throws CliUsageError when it cannot be
// converted, and CliRefusedText when it is not UTF-8: its bytes would reach
// the terminal as "?".
std::u16string TypedText(const std::string& argument);
