/*
 * Turns the simulator's argument list into a ParsedCommandLine. Parser walks the arguments once
 * and hands each option name to Option, which takes its value from "--name=value" or from the next
 * argument and stores it in SimOptions. The first failure sets kBadUsage with its message and ends
 * the walk; --help ends it with kHelp. Two checks wait until every argument is read: the --count
 * bound, which depends on --announce-only wherever it appears, and CheckTogether, which tests the
 * listen address range and the announcement options against each other. UsageText returns the help
 * text.
 */
#include "sim/sim_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <optional>
#include <string_view>

namespace ovsim {
namespace {

constexpr uint32_t kLoopbackNet = 0x7F000000;
constexpr uint32_t kLoopbackMask = 0xFF000000;

bool IsLoopback(uint32_t ip) {
  return (ip & kLoopbackMask) == kLoopbackNet;
}

// Accepts only text that is wholly a decimal number within low to high: from_chars takes no
// leading '+' or blanks, and trailing characters, an empty text or a value out of range of long
// long all give nullopt.
std::optional<long long> ParseInteger(std::string_view text, long long low, long long high) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Bytes a second ("12500000"), or bits a second with a unit ("100Mbit" is
// 12500000 bytes a second). Whole bytes only: every unit is a multiple of 8 bits.
std::optional<long long> ParseReadRate(std::string_view text) {
  struct Unit {
    std::string_view suffix;
    long long bytes;  // per unit
  };
  // Bytes per unit, as 1 kbit is 1000 bits or 125 bytes. Suffixes are case-sensitive, and one must
  // follow at least one character, so "Mbit" alone is read as a number and fails.
  constexpr Unit kUnits[] = {{"kbit", 125}, {"Mbit", 125000}, {"Gbit", 125000000}};
  long long per_unit = 1;
  for (const Unit& unit : kUnits) {
    if (text.size() > unit.suffix.size() &&
        text.substr(text.size() - unit.suffix.size()) == unit.suffix) {
      text.remove_suffix(unit.suffix.size());
      per_unit = unit.bytes;
      break;
    }
  }
  // The bound kMaxReadRate / per_unit rounds down, so count times per_unit never passes
  // kMaxReadRate. Example: "100Mbit" gives count 100 and 100 * 125000 = 12500000 bytes a second.
  const std::optional<long long> count = ParseInteger(text, 1, kMaxReadRate / per_unit);
  if (!count)
    return std::nullopt;
  return *count * per_unit;
}

std::optional<uint32_t> ParseIpv4(const std::string& text) {
  in_addr address{};
  // Takes a dotted quad only; the address is turned to host byte order so it can be compared with
  // kLoopbackNet and added to as a number.
  if (inet_pton(AF_INET, text.c_str(), &address) != 1)
    return std::nullopt;
  return ntohl(address.s_addr);
}

// Reads "HOST" or "HOST:PORT"; port stays untouched without ":PORT".
bool ParseHostPort(const std::string& text, bool port_required, uint32_t& ip, uint16_t& port,
                   long long lowest_port) {
  // Splits at the last colon; without one, substr(0, npos) is the whole text as host and port
  // keeps its earlier value. --listen passes lowest_port 0 so PORT 0 is allowed, --announce-to
  // passes 1.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos && port_required)
    return false;
  auto host = ParseIpv4(text.substr(0, colon));
  if (!host)
    return false;
  if (colon != std::string::npos) {
    auto number = ParseInteger(std::string_view(text).substr(colon + 1), lowest_port, 65535);
    if (!number)
      return false;
    port = static_cast<uint16_t>(*number);
  }
  // Written only once host and port have both parsed, so a false return leaves ip and port as they
  // were.
  ip = *host;
  return true;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParsedCommandLine Run() {
    // next_ advances here and in Value, so an option's separate value is consumed and never read
    // as an option name; the loop stops at the first --help or failure.
    for (next_ = 0; next_ < args_.size() && result_.action == ParsedCommandLine::Action::kRun;) {
      std::string name = args_[next_++];
      inline_value_.reset();
      // Only arguments that begin with -- are split at the first '=': "--delay-ms=5" becomes
      // --delay-ms with value 5, while "-h=x" stays one name and is an unknown option.
      if (name.rfind("--", 0) == 0) {
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
          inline_value_ = name.substr(equals + 1);
          name.resize(equals);
        }
      }
      Option(name);
    }
    // Only when --count was given; otherwise count keeps its default from SimOptions.
    if (result_.action == ParsedCommandLine::Action::kRun && count_text_)
      ReadCount();
    if (result_.action == ParsedCommandLine::Action::kRun)
      CheckTogether();
    return result_;
  }

 private:
  // Keeps the first message only, so the error names the earliest problem.
  void Fail(std::string message) {
    if (result_.action != ParsedCommandLine::Action::kBadUsage) {
      result_.action = ParsedCommandLine::Action::kBadUsage;
      result_.error = std::move(message);
    }
  }

  // The option's value: "--name=value" or the next argument.
  std::optional<std::string> Value(const std::string& name) {
    // An inline value is returned even when empty, so "--record=" reaches the empty-name check
    // instead of taking the next argument.
    if (inline_value_)
      return inline_value_;
    if (next_ >= args_.size()) {
      Fail("option " + name + " needs a value");
      return std::nullopt;
    }
    return args_[next_++];
  }

  // The flag is set even after "takes no value" fails, but the failure ends the parse with
  // kBadUsage.
  void Flag(const std::string& name, bool& flag) {
    if (inline_value_)
      Fail("option " + name + " takes no value");
    flag = true;
  }

  void Integer(const std::string& name, int& target, long long low, long long high) {
    auto text = Value(name);
    if (!text)
      return;
    auto number = ParseInteger(*text, low, high);
    if (!number) {
      Fail("option " + name + " needs a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not '" + *text + "'");
      return;
    }
    target = static_cast<int>(*number);
  }

  void Option(const std::string& name) {
    SimOptions& o = result_.options;
    if (name == "--help" || name == "-h") {
      result_.action = ParsedCommandLine::Action::kHelp;
    } else if (name == "--listen") {
      auto text = Value(name);
      if (text && !ParseHostPort(*text, false, o.listen_ip, o.listen_port, 0))
        Fail("option --listen needs HOST[:PORT] with an IPv4 address, not '" + *text + "'");
    } else if (name == "--count") {
      // Read once every option is known: --announce-only allows more.
      count_text_ = Value(name);
    } else if (name == "--record") {
      auto text = Value(name);
      if (text && text->empty())
        Fail("option --record needs a file name");
      else if (text)
        o.record_path = *text;
    } else if (name == "--split-dump") {
      Flag(name, o.split_dump);
    } else if (name == "--reboot-ms") {
      Integer(name, o.reboot_ms, 0, 600000);
    } else if (name == "--fail-code") {
      // The whole range of int, negative codes included.
      Integer(name, o.fail_code, -2147483647LL - 1, 2147483647LL);
    } else if (name == "--silent") {
      Flag(name, o.silent);
    } else if (name == "--close-after-request") {
      Flag(name, o.close_after_request);
    } else if (name == "--delay-ms") {
      Integer(name, o.delay_ms, 0, 600000);
    } else if (name == "--trickle") {
      Trickle();
    } else if (name == "--announce-to") {
      auto text = Value(name);
      if (text && !ParseHostPort(*text, true, o.announce_ip, o.announce_port, 1))
        Fail("option --announce-to needs HOST:PORT with an IPv4 address, not '" + *text + "'");
      // announce is set even when the value fails to parse; that failure ends the parse anyway.
      o.announce = true;
    } else if (name == "--announce-every") {
      Integer(name, o.announce_every_ms, 1, 600000);
      // Recorded apart from the value so CheckTogether can demand --announce-to when the interval
      // was given.
      announce_every_given_ = true;
    } else if (name == "--announce-only") {
      Flag(name, o.announce_only);
    } else if (name == "--split-answers") {
      Flag(name, o.split_answers);
    } else if (name == "--unresponsive") {
      Flag(name, o.unresponsive);
    } else if (name == "--close-on-reboot") {
      Flag(name, o.close_on_reboot);
    } else if (name == "--log-rate") {
      Integer(name, o.log_rate, 1, 1000000);
    } else if (name == "--calibration-fails") {
      Flag(name, o.calibration_fails);
    } else if (name == "--reset-after-request") {
      Flag(name, o.reset_after_request);
    } else if (name == "--unterminated") {
      Integer(name, o.unterminated_bytes, 1, kMaxUnterminatedBytes);
    } else if (name == "--flood") {
      Integer(name, o.flood_messages, 1, kMaxFloodMessages);
    } else if (name == "--reboot-mid-answer") {
      Flag(name, o.reboot_mid_answer);
    } else if (name == "--read-rate") {
      ReadRate();
    } else if (name.rfind('-', 0) == 0) {
      Fail("unknown option '" + name + "'");
    } else {
      Fail("unexpected argument '" + name + "'");
    }
  }

  void ReadCount() {
    // Reuses Integer by putting the saved text in inline_value_, so the error names --count; a
    // count above kMaxTerminals passes only with --announce-only, up to kMaxAnnouncingTerminals,
    // in whatever order the two options came.
    const int most = result_.options.announce_only ? kMaxAnnouncingTerminals : kMaxTerminals;
    inline_value_ = count_text_;
    Integer("--count", result_.options.count, 1, most);
  }

  void Trickle() {
    auto text = Value("--trickle");
    if (!text)
      return;
    // Without ':' the pause stays 20 ms. Example: "512" gives 512-byte pieces 20 ms apart, "512:0"
    // no pause, and "512:" fails because the empty MS is no number.
    const size_t colon = text->find(':');
    auto bytes = ParseInteger(std::string_view(*text).substr(0, colon), 1, 1 << 20);
    std::optional<long long> ms = 20;
    if (colon != std::string::npos)
      ms = ParseInteger(std::string_view(*text).substr(colon + 1), 0, 60000);
    if (!bytes || !ms) {
      Fail("option --trickle needs BYTES[:MS] (1 to 1048576 bytes, 0 to 60000 ms), not '" + *text +
           "'");
      return;
    }
    result_.options.trickle_bytes = static_cast<int>(*bytes);
    result_.options.trickle_ms = static_cast<int>(*ms);
  }

  void ReadRate() {
    auto text = Value("--read-rate");
    if (!text)
      return;
    const std::optional<long long> rate = ParseReadRate(*text);
    if (!rate) {
      Fail("option --read-rate needs bytes a second from 1 to " + std::to_string(kMaxReadRate) +
           ", or bits a second with kbit, Mbit or Gbit after the number, not '" + *text + "'");
      return;
    }
    result_.options.read_rate = *rate;
  }

  void CheckTogether() {
    const SimOptions& o = result_.options;
    const uint32_t last = o.listen_ip + static_cast<uint32_t>(o.count - 1);
    if (!IsLoopback(o.listen_ip) || o.listen_ip == kLoopbackNet) {
      Fail("listen address must be a loopback address from 127.0.0.1 to 127.255.255.254");
    } else if (!IsLoopback(last) || last == (kLoopbackNet | ~kLoopbackMask)) {
      Fail("--count " + std::to_string(o.count) + " runs past the last loopback address");
    } else if (o.announce && !IsLoopback(o.announce_ip)) {
      Fail("announcements go to loopback addresses only (127.x.y.z)");
    } else if (announce_every_given_ && !o.announce) {
      Fail("option --announce-every needs --announce-to");
    } else if (o.announce_only && !o.announce) {
      Fail("option --announce-only needs --announce-to");
    }
  }

  // A reference: the vector must outlive the Parser, which ParseCommandLine ensures by using the
  // Parser for one Run call only.
  const std::vector<std::string>& args_;
  size_t next_ = 0;
  std::optional<std::string> inline_value_;
  bool announce_every_given_ = false;
  std::optional<std::string> count_text_;
  ParsedCommandLine result_;
};

}  // namespace

// A fresh Parser per call, so no state or earlier failure carries over between calls.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return Parser(args).Run();
}

// The limits and defaults in this text are plain text, not read from the constants used by the
// checks, so a changed bound must be changed here too.
std::string UsageText() {
  return R"(Usage: ovterminal-sim [OPTION]...
A simulated face-recognition terminal (or several) for the configuration tool:
a TCP control port with NUL-terminated JSON messages, identity queries,
configuration storage and dump, protocol and language settings, shell command
lines answered with their words (never run), package uploads answered with
size and CRC-32, log streaming, log tags, temperature calibration, reboot,
fault modes and announcements.

Standard output carries one line "listening HOST:PORT" per terminal once it
listens (with --announce-only one line "announcing FIRST-LAST" once all
announce); everything else goes to standard error. SIGTERM or SIGINT ends it
with status 0; bad usage ends it with status 2.

Limits: a message is at most 2097151 bytes, like the tool's; a longer text
without a NUL is taken in pieces of that size. A peer that leaves 4 MiB of
answers unread is not read from until less than 1 MiB of them is left; when
the answers unread by all peers of a terminal pass 32 MiB, or the messages
still arriving pass 16 MiB, the connection holding the most is closed. A
terminal keeps at most 256 tags on per component (each at most 256 bytes),
10000 configuration names and 2 MiB of configuration, and protocol and
language names of at most 256 bytes; a shell line is at most 131072 bytes. A
request past a bound is answered with "code":1 and a "msg" saying which, and
changes nothing. With no descriptor left for a new connection, accepting
pauses for 100 ms to 1 s at a time, and the failure is logged once.

Options:
  --listen HOST[:PORT]    first terminal's address, loopback only
                          (default 127.0.0.1:13202; PORT 0 picks a free port
                          for every terminal)
  --count N               run N terminals on consecutive addresses from HOST
                          (127.0.0.2, 127.0.0.3, ...), each with its own
                          identity (default 1, at most 1000; at most
                          100000 with --announce-only)
  --record FILE           append every received message and its NUL to FILE,
                          before the answer leaves
  --split-dump            send the configuration dump as three messages, the
                          [CFG_SERVER_IP] section last
  --reboot-ms MS          time a rebooting terminal stays away (default 3000)
  --fail-code N           set-config answers carry "code" N and store nothing
                          (default 0)
  --silent                never answer (requests are still carried out)
  --close-after-request   close the connection right after reading a request,
                          without carrying it out or answering
  --delay-ms MS           delay every answer by MS milliseconds (default 0)
  --trickle BYTES[:MS]    send answers in pieces of BYTES bytes, MS
                          milliseconds apart (default 20)
  --announce-to HOST:PORT send UDP announcements to HOST:PORT (loopback only),
                          from each terminal's own address
  --announce-every MS     announcement interval (default 1000); the terminals'
                          first announcements are spread over one interval
  --announce-only         open no control port: the terminals only announce
                          (for discovery at scale: 10000 terminals need no
                          descriptor each, all announce through one socket)
  --split-answers         send every answer in two segments, 30 ms apart
  --unresponsive          accept connections, then never read from them nor
                          answer (a terminal that hangs after the connect)
  --close-on-reboot       reboot without answering the reboot command: the
                          connection closes instead
  --log-rate N            lines per second of each log stream a connection opens
                          with "open_logcat" (default 10, at most 1000000); a
                          peer that reads slower gets them as fast as it reads,
                          none skipped
  --calibration-fails     "of_temp_calibrate" reports failure instead of success
  --reset-after-request   reset the connection (SO_LINGER 0) right after reading a
                          request, without carrying it out or answering
  --unterminated BYTES    answer every request with BYTES bytes of "x" and no
                          NUL instead of carrying it out (at most 67108864);
                          the connection stays open
  --flood N               send N tiny messages ("flood" and its NUL) before
                          every answer (at most 10000000)
  --reboot-mid-answer     carry out every request, send the first half of its
                          answer, then reboot (away for --reboot-ms)
  --read-rate RATE        read each connection no faster than a link of RATE:
                          bytes a second, or bits a second with kbit, Mbit or
                          Gbit after the number (100Mbit is 12500000 bytes a
                          second; at most 10000000000 bytes a second); other
                          connections are served meanwhile (default: as fast
                          as the peer sends)
  --help, -h              show this text
)";
}

}  // namespace ovsim
