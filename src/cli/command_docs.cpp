/*
 * Turns the command declarations into roff for the man page and into bash functions for
 * completion. FillManPage renders the global options and each command (synopsis, description, then
 * an indented list of its options) in place of the template's @OPTIONS@ and @COMMANDS@ lines.
 * FillCompletion writes variables and case-statement functions in place of @COMMAND_TABLES@. Words
 * in help and descriptions that match a declared placeholder such as FILE are set in italics. All
 * text is escaped, so hyphens and backslashes print literally. ReplaceLine throws when a marker
 * line is missing.
 */
#include "cli/command_docs.h"

#include <cctype>
#include <set>
#include <stdexcept>

namespace {

// A backslash becomes \e, which roff prints as a backslash, and "-" becomes \-, the minus sign, so
// option names such as --wait print as they are typed.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// A placeholder is told apart by an upper-case first letter: "N", "NAME" and "FILE" are
// placeholders, "open" is not.
bool IsPlaceholder(const std::string& part) {
  return !part.empty() && std::isupper(static_cast<unsigned char>(part[0])) != 0;
}

// A text without the separator gives one part, the empty text included; "a||b" gives "a", "" and
// "b".
std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

// "N|NAME" in italics, "open|close" in bold: names stand for a value, words
// are typed as they are.
std::string RoffName(const std::string& name) {
  std::string out;
  for (const std::string& part : SplitOn(name, '|')) {
    if (!out.empty())
      out += "|";
    out += (IsPlaceholder(part) ? "\\fI" : "\\fB") + RoffText(part) + "\\fR";
  }
  return out;
}

std::string RoffOption(const CliOption& option) {
  std::string out = "\\fB" + RoffText(option.name) + "\\fR";
  if (option.value != nullptr)
    out += " " + RoffName(option.value);
  return out;
}

std::string RoffPositional(const CliPositional& positional) {
  std::string name = RoffName(positional.name);
  switch (positional.occurs) {
    case CliOccurs::Once:
      return name;
    case CliOccurs::Optional:
      return "[" + name + "]";
    case CliOccurs::Repeated:
      return "[" + name + "...]";
    case CliOccurs::OnceOrMore:
      return name + "...";
  }
  return name;
}

bool IsRepeated(const CliPositional& positional) {
  return positional.occurs == CliOccurs::Repeated || positional.occurs == CliOccurs::OnceOrMore;
}

// The synopsis of CommandSynopsis, in roff.
std::string RoffSynopsis(const CliCommand& command) {
  // Order: single positionals, then options (bracketed unless required), then repeated positionals
  // last, the same order CommandSynopsis uses for --help.
  std::string out = "\\fB" + RoffText(command.name) + "\\fR";
  for (const CliPositional& positional : command.positionals) {
    if (!IsRepeated(positional))
      out += " " + RoffPositional(positional);
  }
  for (const CliOption& option : command.options)
    out += " " + (option.required ? RoffOption(option) : "[" + RoffOption(option) + "]");
  for (const CliPositional& positional : command.positionals) {
    if (IsRepeated(positional))
      out += " " + RoffPositional(positional);
  }
  return out;
}

// Dots count as part of a word, so names like proto_name or f.json stay whole; RoffProse splits
// trailing dots off again.
bool IsNamePart(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
}

// Prose with the given placeholders in italics, one paragraph on one line.
std::string RoffProse(const std::string& text, const std::set<std::string>& placeholders) {
  std::string out;
  // Each character that is not part of a name is escaped on its own, and a newline becomes a
  // space, so a description written over several lines becomes one roff line.
  for (size_t i = 0; i < text.size();) {
    if (!IsNamePart(text[i])) {
      out += Escaped(std::string(1, text[i] == '\n' ? ' ' : text[i]));
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsNamePart(text[end]))
      ++end;
    // A full stop after a word ends the sentence; it is no part of the name.
    size_t nameEnd = end;
    // Example: in "PASSWORD." the word is "PASSWORD" and the dot is appended after the italics,
    // while "f.json" keeps its inner dot.
    while (nameEnd > i && text[nameEnd - 1] == '.')
      --nameEnd;
    const std::string word = text.substr(i, nameEnd - i);
    if (placeholders.count(word) != 0)
      out += "\\fI" + Escaped(word) + "\\fR";
    else
      out += Escaped(word);
    out += text.substr(nameEnd, end - nameEnd);
    i = end;
  }
  // A line that starts with a dot or a quote would be a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\''))
    out.insert(0, "\\&");
  return out;
}

std::set<std::string> PlaceholdersOf(const CliCommand& command) {
  // Only the upper-case parts of positional names and option values count, so "N|NAME" adds N and
  // NAME and literal words stay roman.
  std::set<std::string> names;
  const auto add = [&](const char* name) {
    for (const std::string& part : SplitOn(name, '|')) {
      if (IsPlaceholder(part))
        names.insert(part);
    }
  };
  for (const CliPositional& positional : command.positionals)
    add(positional.name);
  for (const CliOption& option : command.options) {
    if (option.value != nullptr)
      add(option.value);
  }
  return names;
}

// Replaces the line that is exactly marker; a template without it is an error.
std::string ReplaceLine(const std::string& text, const std::string& marker,
                        const std::string& replacement) {
  // The marker must be a whole line, at the very start of the text or right after a newline, and
  // followed by a newline. Only the first occurrence is replaced, and its newline goes with it, so
  // the callers' replacement texts end in their own newline.
  const std::string line = marker + "\n";
  size_t at = 0;
  if (text.compare(0, line.size(), line) != 0) {
    at = text.find("\n" + line);
    if (at == std::string::npos)
      throw std::runtime_error("the template has no line " + marker);
    ++at;  // past the newline before the marker
  }
  return text.substr(0, at) + replacement + text.substr(at + line.size());
}

std::string Joined(const std::vector<std::string>& words, const std::string& between = " ") {
  std::string out;
  for (const std::string& word : words)
    out += (out.empty() ? "" : between) + word;
  return out;
}

// What the completion offers for a value: "@files", the words, or nothing.
std::string Offered(CliCompletion completion, const char* words) {
  switch (completion) {
    case CliCompletion::Files:
      return "@files";
    case CliCompletion::Words:
      return words;
    case CliCompletion::None:
      break;
  }
  // CliCompletion::None gives an empty string, which FillCompletion reads as nothing to offer.
  return "";
}

}  // namespace

std::string RoffText(const std::string& text) {
  // \& is a zero-width character; put first, it keeps a leading dot or quote from starting a
  // request, the same guard RoffProse applies.
  std::string out = Escaped(text);
  if (!out.empty() && (out[0] == '.' || out[0] == '\''))
    out.insert(0, "\\&");
  return out;
}

std::string FillManPage(const std::string& pageTemplate, const std::vector<CliOption>& globals,
                        const std::vector<CliCommand>& commands) {
  // Global option values are taken whole as placeholders, so ADDR and MS are italic wherever they
  // appear in global help text.
  std::set<std::string> globalPlaceholders;
  std::string options;
  for (const CliOption& option : globals) {
    if (option.value != nullptr)
      globalPlaceholders.insert(option.value);
  }
  for (const CliOption& option : globals)
    options +=
        ".TP\n" + RoffOption(option) + "\n" + RoffProse(option.help, globalPlaceholders) + "\n";

  std::string list;
  // .TP tags the description with the synopsis; .RS and .RE indent the command's option list one
  // more level, each option tagged by .IP with an indent of 4.
  for (const CliCommand& command : commands) {
    const std::set<std::string> placeholders = PlaceholdersOf(command);
    list += ".TP\n" + RoffSynopsis(command) + "\n" + RoffProse(command.description, placeholders) +
            "\n";
    if (command.options.empty())
      continue;
    list += ".RS\n";
    for (const CliOption& option : command.options) {
      list +=
          ".IP \"" + RoffOption(option) + "\" 4\n" + RoffProse(option.help, placeholders) + "\n";
    }
    list += ".RE\n";
  }
  // Both markers must be present, or ReplaceLine throws runtime_error and no page is produced.
  return ReplaceLine(ReplaceLine(pageTemplate, "@OPTIONS@", options), "@COMMANDS@", list);
}

std::string FillCompletion(const std::string& scriptTemplate, const std::vector<CliOption>& globals,
                           const std::vector<CliCommand>& commands) {
  // The generated functions take the command name and an option name or position, answer with
  // echo, and signal "nothing" through their return status or empty output.
  std::vector<std::string> names;
  names.reserve(commands.size());
  for (const CliCommand& command : commands)
    names.push_back(command.name);
  std::vector<std::string> globalNames;
  std::vector<std::string> globalValued;
  for (const CliOption& option : globals) {
    globalNames.push_back(option.name);
    if (option.value != nullptr)
      globalValued.push_back(option.name);
  }

  std::string out = "# Made from ovconfigctl's declarations of its commands when it is built.\n";
  out += "_ovconfigctl_commands=\"" + Joined(names) + "\"\n";
  out += "_ovconfigctl_global_options=\"" + Joined(globalNames) + "\"\n\n";

  out += "# Whether a global option takes a value (in the next word).\n";
  out += "_ovconfigctl_global_takes_value() {\n";
  out += "  case \"$1\" in\n";
  // With no valued global option the case has no branches, and the function always returns 1.
  if (!globalValued.empty())
    out += "    " + Joined(globalValued, " | ") + ") return 0 ;;\n";
  out += "  esac\n  return 1\n}\n\n";
  out += "# The options each command takes after its name.\n";
  out += "_ovconfigctl_command_options() {\n  case \"$1\" in\n";
  for (const CliCommand& command : commands) {
    if (command.options.empty())
      continue;
    std::vector<std::string> optionNames;
    for (const CliOption& option : command.options)
      optionNames.push_back(option.name);
    out += "    " + std::string(command.name) + ") echo \"" + Joined(optionNames) + "\" ;;\n";
  }
  out += "  esac\n}\n\n";

  out += "# What the value of a command's option may be (\"@files\" for a file name);\n";
  out += "# fails for an option that takes no value.\n";
  out += "_ovconfigctl_option_value() {  # COMMAND OPTION\n  case \"$1:$2\" in\n";
  for (const CliCommand& command : commands) {
    for (const CliOption& option : command.options) {
      // Options without a value get no branch, so for them the catch-all returns 1; for example
      // set-proto:--protocol echoes "0 1 2 3 4 5" and --wiegand is left out.
      if (option.value == nullptr)
        continue;
      out += "    " + std::string(command.name) + ":" + option.name + ") echo \"" +
             Offered(option.completion, option.words) + "\" ;;\n";
    }
  }
  out += "    *) return 1 ;;\n  esac\n}\n\n";

  out += "# What a command's positional argument may be; POSITION counts from 0.\n";
  out += "_ovconfigctl_argument() {  # COMMAND POSITION\n  local position=$2\n";
  std::string repeats;
  std::string arguments;
  for (const CliCommand& command : commands) {
    for (size_t index = 0; index < command.positionals.size(); ++index) {
      const CliPositional& positional = command.positionals[index];
      // Example: a command whose positional 2 is repeated gets "name) ((position > 2)) &&
      // position=2", so the fourth and later words are completed like the third.
      if (IsRepeated(positional)) {
        repeats += "    " + std::string(command.name) + ") ((position > " + std::to_string(index) +
                   ")) && position=" + std::to_string(index) + " ;;\n";
      }
      const std::string offered = Offered(positional.completion, positional.words);
      // Positionals that offer nothing get no branch, so the function prints nothing for them.
      if (!offered.empty()) {
        arguments += "    " + std::string(command.name) + ":" + std::to_string(index) +
                     ") echo \"" + offered + "\" ;;\n";
      }
    }
  }
  if (!repeats.empty())
    out += "  # A repeated argument is the last one, however many there are.\n  case \"$1\" in\n" +
           repeats + "  esac\n";
  out += "  case \"$1:$position\" in\n" + arguments + "  esac\n}\n";
  return ReplaceLine(scriptTemplate, "@COMMAND_TABLES@", out);
}
