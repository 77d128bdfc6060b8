// Command line of ovterminal-sim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/terminal_port.h"

namespace ovsim {

struct SimOptions {
  uint32_t listen_ip = 0x7F000001;  // host byte order; terminal i listens on listen_ip + i
  uint16_t listen_port = kDefaultTerminalPort;  // 0: every terminal picks a free port
  int count = 1;
  std::string record_path;  // empty: no recording
  bool split_dump = false;
  int reboot_ms = 3000;
  int fail_code = 0;
  bool silent = false;
  bool close_after_request = false;
  int delay_ms = 0;
  int trickle_bytes = 0;  // 0: answers leave in one piece
  int trickle_ms = 20;
  bool announce = false;
  uint32_t announce_ip = 0;
  uint16_t announce_port = 0;
  int announce_every_ms = 1000;
  // LAN terminals page: discovery at scale and the bulk run's faults.
  bool announce_only = false;    // no control port, announcements only
  bool split_answers = false;    // every answer in two segments
  bool unresponsive = false;     // accept, then never read nor answer
  bool close_on_reboot = false;  // reboot without answering the command
  // The debug page: log lines per second of an open log stream, and calibrations
  // that report failure.
  int log_rate = 10;
  bool calibration_fails = false;
  // Hostile terminals for the fault matrix: a reset instead of an answer, a long
  // text without a NUL, a flood of tiny messages, a reboot halfway through an answer.
  bool reset_after_request = false;  // close with a reset (SO_LINGER 0), nothing answered
  int unterminated_bytes = 0;        // 0: off; else this many bytes, no NUL, instead of answers
  int flood_messages = 0;            // tiny messages sent before every answer
  bool reboot_mid_answer = false;    // send half of every answer, then reboot
  // A slow link: each connection is read at most this many bytes a second
  // (0: as fast as the peer sends).
  long long read_rate = 0;
};

// Terminals of one process: up to kMaxTerminals, or kMaxAnnouncingTerminals
// with --announce-only (they hold no descriptor each).
inline constexpr int kMaxTerminals = 1000;
inline constexpr int kMaxAnnouncingTerminals = 100000;
// The pause between the two segments of a split answer.
inline constexpr int kSplitAnswerGapMs = 30;
// The text of each --flood message (sent with its NUL), and the largest
// --unterminated and --flood.
inline constexpr char kFloodText[] = "flood";
inline constexpr int kMaxUnterminatedBytes = 64 << 20;
inline constexpr int kMaxFloodMessages = 10000000;
// The fastest --read-rate, in bytes a second (80 Gbit/s).
inline constexpr long long kMaxReadRate = 10000000000LL;

struct ParsedCommandLine {
  enum class Action { kRun, kHelp, kBadUsage };
  Action action = Action::kRun;
  SimOptions options;
  std::string error;  // one line, for kBadUsage
};

// args: argv[1..].
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The --help text, every option with its default.
std::string UsageText();

}  // namespace ovsim
