// Command line of ovconfigctl:
//   ovconfigctl [--terminal ADDR] [--wait MS] COMMAND [ARGS]
#pragma once

#include <string>
#include <variant>
#include <vector>

inline constexpr const char* kDefaultTerminalAddress = "127.0.0.1";
inline constexpr int kDefaultWaitMs = 1000;

struct CliOptions {
  std::string terminal = kDefaultTerminalAddress;  // read like the window's address box
  int waitMs = kDefaultWaitMs;
  bool help = false;
  std::string command;
  std::vector<std::string> arguments;
};

// A whole number of 0 or more, as --wait takes it; false for anything else.
bool ParseMilliseconds(const std::string& text, int* out);

// The options, or a one-line message saying what is wrong with them.
std::variant<CliOptions, std::string> ParseCliOptions(const std::vector<std::string>& args);
