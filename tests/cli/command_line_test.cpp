// The command-line parser: every rule, on a small table of commands declared
// for the test, and the declarations of ovconfigctl's real commands.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "cli/commands.h"

namespace {

// A do-nothing run function, because each declared command needs a non-null run.
int NoRun(CliContext&, const CliArguments&) {
  return 0;
}

// copy has a required and an optional positional, two numeric options and a flag. send has a
// OnceOrMore positional and a required option. list has a Repeated positional and two options that
// exclude each other.
const std::vector<CliCommand>& TestCommands() {
  static const std::vector<CliCommand> commands = {
      {.name = "copy",
       .positionals = {{.name = "FROM"}, {.name = "TO", .occurs = CliOccurs::Optional}},
       .options = {{.name = "--count", .value = "N", .number = CliNumber{1, 9, "1 to 9"}},
                   {.name = "--force"},
                   {.name = "--label", .value = "TEXT"},
                   {.name = "--wait", .value = "MS", .number = CliNumber{0, INT_MAX, "ms"}}},
       .summary = "copy FROM to TO",
       .run = &NoRun},
      {.name = "send",
       .positionals = {{.name = "TERMINAL", .occurs = CliOccurs::OnceOrMore}},
       .options = {{.name = "--server", .value = "IP", .required = true}},
       .summary = "send",
       .run = &NoRun},
      {.name = "list",
       .positionals = {{.name = "NAME", .occurs = CliOccurs::Repeated}},
       .options = {{.name = "--short"}, {.name = "--long", .excludes = "--short"}},
       .summary = "list",
       .run = &NoRun},
  };
  return commands;
}

// The expected parse. A flag's value is stored as the empty string.
struct Parsed {
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
};

struct ParseCase {
  std::vector<std::string> words;
  // What the parse gives: the message of a usage error, or the command line.
  std::string error;
  // Left empty when error is set, since an error case never reads it.
  Parsed parsed = {};
};

// A wrong number of positionals gives "usage: ovconfigctl [options]" followed by the command's
// synopsis.
const char* const kCopyUsage =
    "usage: ovconfigctl [options] copy FROM [TO] [--count N] [--force] [--label TEXT] [--wait MS]";

TEST(ParseCommandLine, FollowsTheSameRulesForEveryCommand) {
  // Each case names the message it must fail with, or leaves error empty and gives the command,
  // positionals and option values it must parse to.
  const ParseCase cases[] = {
      // Options before, between and after the positional arguments, both spellings.
      {{"copy", "--count", "3", "a", "b"}, "", {"copy", {"a", "b"}, {{"--count", "3"}}}},
      {{"copy", "a", "--count=3", "b"}, "", {"copy", {"a", "b"}, {{"--count", "3"}}}},
      {{"copy", "a", "b", "--force"}, "", {"copy", {"a", "b"}, {{"--force", ""}}}},
      {{"copy", "a", "--label="}, "", {"copy", {"a"}, {{"--label", ""}}}},
      // Given twice: each is checked, the last one counts.
      {{"copy", "a", "--count", "2", "--count=5"}, "", {"copy", {"a"}, {{"--count", "5"}}}},
      {{"copy", "a", "--label", "x", "--label", "y"}, "", {"copy", {"a"}, {{"--label", "y"}}}},
      {{"copy", "a", "--force", "--force"}, "", {"copy", {"a"}, {{"--force", ""}}}},
      {{"copy", "a", "--count", "0", "--count", "5"}, "option '--count' takes 1 to 9, not '0'"},
      // "--" ends the options; one dash is an argument.
      {{"copy", "--", "--force", "--x"}, "", {"copy", {"--force", "--x"}, {}}},
      {{"copy", "-5", "-"}, "", {"copy", {"-5", "-"}, {}}},
      // Unknown options, before and after the command name.
      {{"copy", "a", "--bogus"}, "unknown option '--bogus'"},
      {{"copy", "a", "--bogus=1"}, "unknown option '--bogus'"},
      {{"--bogus", "copy", "a"}, "unknown option '--bogus'"},
      // A missing value, a value for a flag.
      {{"copy", "a", "--count"}, "option '--count' needs a value"},
      {{"--terminal"}, "option '--terminal' needs a value"},
      {{"copy", "a", "--force=yes"}, "option '--force' takes no value"},
      {{"--help=yes"}, "option '--help' takes no value"},
      // Bad numbers.
      {{"copy", "a", "--count=x"}, "option '--count' takes 1 to 9, not 'x'"},
      {{"copy", "a", "--count", "10"}, "option '--count' takes 1 to 9, not '10'"},
      {{"copy", "a", "--count", "3x"}, "option '--count' takes 1 to 9, not '3x'"},
      {{"copy", "a", "--count", "+3"}, "option '--count' takes 1 to 9, not '+3'"},
      {{"copy", "a", "--count="}, "option '--count' takes 1 to 9, not ''"},
      {{"--wait", "soon", "copy", "a"},
       "option '--wait' takes milliseconds (a whole number from 0 to 2147483647), not 'soon'"},
      {{"--wait=-5", "copy", "a"},
       "option '--wait' takes milliseconds (a whole number from 0 to 2147483647), not '-5'"},
      {{"--wait=2147483648", "copy", "a"},
       "option '--wait' takes milliseconds (a whole number from 0 to 2147483647), not "
       "'2147483648'"},
      {{"--wait=2147483647", "copy", "a"}, "", {"copy", {"a"}, {}}},
      // A global option after the command name, unless the command has its own.
      {{"copy", "a", "--terminal", "h"},
       "--terminal is a global option: put it before the command"},
      {{"copy", "a", "--help"}, "--help is a global option: put it before the command"},
      // Options that exclude each other, in either order; each alone is fine.
      {{"list", "--short", "--long"}, "options '--short' and '--long' cannot go together"},
      {{"list", "--long", "x", "--short"}, "options '--short' and '--long' cannot go together"},
      {{"list", "--long", "--long"}, "", {"list", {}, {{"--long", ""}}}},
      {{"list", "--short"}, "", {"list", {}, {{"--short", ""}}}},
      {{"copy", "a", "--wait", "7"}, "", {"copy", {"a"}, {{"--wait", "7"}}}},
      // Positional arguments too few or too many, a required option missing.
      {{"copy"}, kCopyUsage},
      {{"copy", "a", "b", "c"}, kCopyUsage},
      {{"copy", "--", "a", "b", "c"}, kCopyUsage},
      {{"send", "t1"}, "usage: ovconfigctl [options] send --server IP TERMINAL..."},
      {{"send", "--server", "s"}, "usage: ovconfigctl [options] send --server IP TERMINAL..."},
      {{"send", "t1", "--server", "s", "t2"}, "", {"send", {"t1", "t2"}, {{"--server", "s"}}}},
      {{"list"}, "", {"list", {}, {}}},
      {{"list", "x", "y", "z"}, "", {"list", {"x", "y", "z"}, {}}},
      // The command itself.
      {{}, "no command given"},
      {{"--wait", "5"}, "no command given"},
      {{"--"}, "no command given"},
      {{"frob"}, "unknown command 'frob'"},
      {{"--", "copy", "a"}, "", {"copy", {"a"}, {}}},
      // A "--" before the name ends the command's options as well.
      {{"--wait", "5", "--", "copy", "--force"}, "", {"copy", {"--force"}, {}}},
  };
  // The words are shown in brackets in the trace, so empty words and spaces are visible.
  for (const ParseCase& c : cases) {
    std::string line;
    for (const std::string& word : c.words)
      line += "[" + word + "]";
    SCOPED_TRACE(line);
    const auto result = ParseCommandLine(c.words, TestCommands());
    if (!c.error.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(result));
      EXPECT_EQ(std::get<std::string>(result), c.error);
      continue;
    }
    // On an unexpected error, the failure message shows the parser's message.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(result)) << std::get<std::string>(result);
    const CommandLine& parsed = std::get<CommandLine>(result);
    ASSERT_NE(parsed.command, nullptr);
    EXPECT_EQ(parsed.command->name, c.parsed.command);
    EXPECT_EQ(parsed.arguments.positional, c.parsed.positional);
    // Copied into a std::map, so the comparison does not depend on the order of arguments.values.
    const std::map<std::string, std::string> values(parsed.arguments.values.begin(),
                                                    parsed.arguments.values.end());
    EXPECT_EQ(values, c.parsed.values);
  }
}

TEST(ParseCommandLine, ReadsTheGlobalOptions) {
  // --wait appears before the command name, so it is read as the global option, not copy's own.
  auto result =
      ParseCommandLine({"--terminal", "10.0.0.2:13202", "--wait=250", "copy", "a"}, TestCommands());
  ASSERT_TRUE(std::holds_alternative<CommandLine>(result));
  const CommandLine& line = std::get<CommandLine>(result);
  EXPECT_EQ(line.options.terminal, "10.0.0.2:13202");
  EXPECT_EQ(line.options.waitMs, 250);
  EXPECT_FALSE(line.options.help);

  result = ParseCommandLine({"copy", "a"}, TestCommands());
  ASSERT_TRUE(std::holds_alternative<CommandLine>(result));
  EXPECT_EQ(std::get<CommandLine>(result).options.terminal, "127.0.0.1");
  EXPECT_EQ(std::get<CommandLine>(result).options.waitMs, 1000);
}

TEST(ParseCommandLine, HelpNeedsNoCommandAndIgnoresWhatFollows) {
  // Once --help is read, parsing stops. The command stays null and the later words, even unknown
  // ones, are not checked.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--help"}, {"--help", "frob", "--x"}, {"--wait", "5", "--help"}}) {
    const auto result = ParseCommandLine(words, TestCommands());
    ASSERT_TRUE(std::holds_alternative<CommandLine>(result));
    EXPECT_TRUE(std::get<CommandLine>(result).options.help);
    EXPECT_EQ(std::get<CommandLine>(result).command, nullptr);
  }
}

TEST(ParseCommandLine, TerminalIsCheckedAsTheAddressBoxHoldsIt) {
  // Returns the parser's message, or "" when the line parses.
  const auto message = [](const std::string& terminal) {
    const auto result = ParseCommandLine({"--terminal", terminal, "copy", "a"}, TestCommands());
    return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "";
  };
  EXPECT_EQ(message(""), "option '--terminal' needs an address");
  // The limit is 127. The 128-character case fails, and the 127-character case just below passes.
  EXPECT_EQ(message(std::string(128, '1')), "option '--terminal' takes at most 127 characters");
  EXPECT_EQ(message(std::string(127, '1')), "");
  // Characters, not bytes: 127 Chinese characters are 381 bytes of UTF-8.
  std::string wide;
  for (int i = 0; i < 127; ++i)
    wide += "终";
  // 127 CJK characters pass even though their UTF-8 bytes far exceed 127.
  EXPECT_EQ(message(wide), "");
}

// An address is HOST or HOST:PORT exactly, nothing after the port, as
// --terminal and as a terminal given as an argument.
TEST(TerminalAddressError, TakesHostOrHostColonPortExactly) {
  // Host names may be non-ASCII, and a port from 1 to 65535 is accepted.
  for (const char* good :
       {"127.0.0.1", "127.0.0.1:13202", "h", "terminal.lan:1", "10.0.0.2:65535", "终端:80"}) {
    EXPECT_EQ(TerminalAddressError(good), std::nullopt) << good;
  }
  // These are rejected: a second colon, a path, an empty host or port, port 0 or above 65535, a
  // signed port, a leading dash, whitespace, '@', and a bracketed IPv6 form.
  for (const char* bad :
       {"127.0.0.1:13202:1", "127.0.0.1:13202/x", "127.0.0.1:", ":13202", "127.0.0.1:0",
        "127.0.0.1:65536", "127.0.0.1:+80", "127.0.0.1:132020", "127.0.0.1/x", "--jobs", "-h:80",
        "a b", "user@h", "h\tx", "[::1]:80", "h:8 0"}) {
    EXPECT_EQ(TerminalAddressError(bad),
              "a terminal address is HOST or HOST:PORT (PORT from 1 to 65535), not '" +
                  std::string(bad) + "'")
        << bad;
  }
  // --terminal applies the same check but words its message after the option.
  const auto parsed =
      ParseCommandLine({"--terminal", "127.0.0.1:13202:1", "copy", "a"}, TestCommands());
  ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
  EXPECT_EQ(std::get<std::string>(parsed),
            "option '--terminal' takes HOST or HOST:PORT (PORT from 1 to 65535), not "
            "'127.0.0.1:13202:1'");
}

TEST(CliArguments, NumbersAreReadAndUndeclaredNamesAreRefused) {
  const auto result = ParseCommandLine({"copy", "a", "--count", "4"}, TestCommands());
  ASSERT_TRUE(std::holds_alternative<CommandLine>(result));
  const CliArguments& arguments = std::get<CommandLine>(result).arguments;
  // Number(name, fallback) returns the parsed value or the fallback. Without a fallback, an absent
  // option gives nullopt.
  EXPECT_EQ(arguments.Number("--count", 1), 4);
  EXPECT_EQ(arguments.Number("--wait", 99), 99);
  EXPECT_EQ(arguments.Number("--wait"), std::nullopt);
  EXPECT_FALSE(arguments.Has("--force"));
  EXPECT_EQ(arguments.Value("--label"), nullptr);
  EXPECT_EQ(arguments[0], "a");
  // A name the command does not declare throws logic_error. Asking for a number from a non-numeric
  // option also throws.
  EXPECT_THROW((void)arguments.Has("--cuont"), std::logic_error);
  EXPECT_THROW((void)arguments.Number("--label"), std::logic_error);
}

TEST(CommandSynopsis, OncePositionalsThenOptionsThenTheRepeatedOne) {
  // Positionals that appear once come first, then the options in declaration order (bracketed
  // unless required), then the repeated positional with "...".
  EXPECT_EQ(CommandSynopsis(TestCommands()[0]),
            "copy FROM [TO] [--count N] [--force] [--label TEXT] [--wait MS]");
  EXPECT_EQ(CommandSynopsis(TestCommands()[1]), "send --server IP TERMINAL...");
  EXPECT_EQ(CommandSynopsis(TestCommands()[2]), "list [--short] [--long] [NAME...]");
}

TEST(CliHelpText, ListsTheGlobalOptionsAndEveryCommandInColumns) {
  // Global options sit in aligned columns, with wrapped help indented under the text column. Each
  // command line is its synopsis, two spaces, then its summary, without alignment.
  const std::string help = CliHelpText(TestCommands());
  EXPECT_NE(help.find("options:\n"
                      "  --terminal ADDR  host name or IPv4 address, optionally :PORT (default "
                      "127.0.0.1,\n"
                      "                   port 13202)\n"
                      "  --wait MS        how long to wait for the terminal's answers (default "
                      "1000); a\n"
                      "                   deadline, whatever the terminal sends\n"
                      "  --help           show this text\n"
                      "\n"
                      "commands:\n"
                      "  copy FROM [TO] [--count N] [--force] [--label TEXT] [--wait MS]  copy "
                      "FROM to TO\n"
                      "  send --server IP TERMINAL...  send\n"
                      "  list [--short] [--long] [NAME...]  list\n"
                      "\n"),
            std::string::npos)
      << help;
}

// What every command of ovconfigctl must hold so that the parser, --help, the
// man page and the completion can read its declaration.
TEST(CliCommands, DeclarationsAreWellFormed) {
  // Collects the command names so a duplicate declaration is caught.
  std::set<std::string> names;
  for (const CliCommand& command : CliCommands()) {
    SCOPED_TRACE(command.name);
    EXPECT_TRUE(names.insert(command.name).second) << "declared twice";
    EXPECT_NE(command.run, nullptr);
    EXPECT_STRNE(command.summary, "");
    EXPECT_STRNE(command.description, "");
    std::set<std::string> options;
    for (const CliOption& option : command.options) {
      // rfind at position 0 returning 0 means the name starts with "--".
      EXPECT_EQ(std::string(option.name).rfind("--", 0), 0u) << option.name;
      EXPECT_TRUE(options.insert(option.name).second) << option.name << " declared twice";
      EXPECT_STRNE(option.help, "") << option.name;
      // A numeric range or a completion kind only makes sense for an option that takes a value.
      EXPECT_TRUE(option.value != nullptr || !option.number) << option.name;
      EXPECT_TRUE(option.value != nullptr || option.completion == CliCompletion::None)
          << option.name;
      // A bad value's message states the range, upper limit included.
      if (option.number) {
        // The message must contain the upper bound as a decimal, for example "1 to 9" contains
        // "9".
        EXPECT_NE(std::string(option.number->says).find(std::to_string(option.number->most)),
                  std::string::npos)
            << option.name;
      }
      // excludes must name an option of the same command.
      if (option.excludes != nullptr) {
        EXPECT_TRUE(std::any_of(
            command.options.begin(), command.options.end(),
            [&](const CliOption& other) { return std::string(other.name) == option.excludes; }))
            << option.name;
      }
    }
    // A Repeated or OnceOrMore positional must be the last one, since it takes every remaining
    // argument.
    for (size_t i = 0; i < command.positionals.size(); ++i) {
      const CliOccurs occurs = command.positionals[i].occurs;
      if (occurs == CliOccurs::Repeated || occurs == CliOccurs::OnceOrMore) {
        EXPECT_EQ(i + 1, command.positionals.size()) << "only the last one may repeat";
      }
    }
  }
}

}  // namespace
