// ovconfigctl's man page and bash completion, made from the commands'
// declarations: the build fills the hand-written parts in packaging/ with what
// the declarations say, so neither can list a command or option the program
// lacks.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"

// The lines "@OPTIONS@" and "@COMMANDS@" of the page's template replaced by the
// global options and the commands (each with its synopsis, description and
// options), in roff.
std::string FillManPage(const std::string& pageTemplate, const std::vector<CliOption>& globals,
                        const std::vector<CliCommand>& commands);

// The line "@COMMAND_TABLES@" of the completion script's template replaced by
// the shell functions that say what each command and option takes.
std::string FillCompletion(const std::string& scriptTemplate, const std::vector<CliOption>& globals,
                           const std::vector<CliCommand>& commands);

// Text for roff: backslashes and hyphens escaped, a leading dot or quote kept
// from being read as a request.
std::string RoffText(const std::string& text);
