#include "cli/terminals_commands.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/descriptors.h"
#include "models/terminals/device_table.h"
#include "models/terminals/discovery_listener.h"
#include "models/terminals/save_to_all.h"
#include "session/log_split.h"
#include "session/request.h"
#include "support/text_encoding.h"

namespace {

constexpr int kDefaultDiscoverSeconds = 6;
constexpr int kMostDiscoverSeconds = 86400;
constexpr int kDefaultMaxTerminals = 10000;
constexpr int kMostMaxTerminals = 1000000;
inline constexpr const char* kStaticAddressToSeveral =
    "a static address cannot be sent to several terminals";

// Terminal addresses as the address box reads them (at most its 127
// characters), each HOST or HOST:PORT exactly.
bool CheckTerminalAddresses(const std::vector<std::string>& terminals) {
  for (const std::string& terminal : terminals) {
    if (terminal.empty() || TypedText(terminal).size() > kAddressBoxCharacters) {
      ReportUsageError("a terminal address takes 1 to " + std::to_string(kAddressBoxCharacters) +
                       " characters, not '" + terminal + "'");
      return false;
    }
    if (const std::optional<std::string> error = TerminalAddressError(terminal)) {
      ReportUsageError(*error);
      return false;
    }
  }
  return true;
}

// ---- discover -----------------------------------------------------------------------

enum class ListingFormat { Table, Json, Csv };

// clang-tidy 14 takes the loop counter of the implicit copy of the array member
// for a name declared here.
struct Listed {    // NOLINT(bugprone-reserved-identifier)
  uint32_t order;  // the address as a number, for sorting
  std::string columns[6];
};

constexpr const char* kListingTitles[6] = {"device ip", "server", "version",
                                           "mac",       "type",   "serial number"};
constexpr const char* kListingKeys[6] = {"device_ip", "server", "version",
                                         "mac",       "type",   "serial_number"};

// 0 for a text that is not four numbers from 0 to 255 between dots.
uint32_t AddressOrder(const std::string& ip) {
  const char* next = ip.data();
  const char* const end = ip.data() + ip.size();
  uint32_t order = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && (next == end || *next++ != '.'))
      return 0;
    unsigned value = 0;
    const auto [stop, error] = std::from_chars(next, end, value);
    if (error != std::errc() || value > 255)
      return 0;
    order = (order << 8) | value;
    next = stop;
  }
  return next == end ? order : 0;
}

std::string Utf8Of(const std::string& narrow) {
  const std::u16string wide = AnsiToWide(narrow);
  return WideToUtf8(wide, wide.size() * 3 + 1);
}

// A field a spreadsheet would read as a formula (one that starts with =, +,
// -, @, a tab or a carriage return) gets a leading apostrophe; one that holds
// a comma, a quote or a line break is quoted.
std::string CsvField(const std::string& field) {
  const bool formula =
      !field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos;
  std::string text = formula ? "'" + field : field;
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Distinct IPv4 addresses, counted in a table of at most kMostSlots: once
// kMostCounted are in it, it is full and counts no more.
class AddressCounter {
 public:
  void Add(uint32_t address) {
    if (address == 0) {
      count_ += !zero_ && !Full();
      zero_ = true;
      return;
    }
    if (Full())
      return;
    if (slots_.empty() || (count_ + 1) * 2 > slots_.size())
      Grow();
    if (Insert(slots_, address))
      ++count_;
  }
  size_t Count() const { return count_; }
  bool Full() const { return count_ >= kMostCounted; }

 private:
  static constexpr size_t kMostCounted = size_t{1} << 20;
  static constexpr size_t kMostSlots = kMostCounted * 2;

  static bool Insert(std::vector<uint32_t>& slots, uint32_t address) {
    const size_t mask = slots.size() - 1;
    const uint64_t spread = (uint64_t{address} * 0x9E3779B97F4A7C15u) >> 32;
    for (size_t at = static_cast<size_t>(spread) & mask;; at = (at + 1) & mask) {
      if (slots[at] == address)
        return false;
      if (slots[at] == 0) {
        slots[at] = address;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<uint32_t> larger(std::min(std::max<size_t>(slots_.size() * 2, 1024), kMostSlots));
    for (const uint32_t address : slots_) {
      if (address != 0)
        (void)Insert(larger, address);
    }
    slots_ = std::move(larger);
  }

  std::vector<uint32_t> slots_;  // 0: empty (the address 0 is counted in zero_)
  size_t count_ = 0;
  bool zero_ = false;
};

size_t ShownWidth(const std::string& utf8) {
  size_t width = 0;
  for (unsigned char c : utf8)
    width += (c & 0xC0) != 0x80;
  return width;
}

std::string Listing(const std::vector<Listed>& terminals, ListingFormat format) {
  std::string out;
  if (format == ListingFormat::Json) {
    // An array with one terminal's object per line.
    out = "[";
    for (size_t i = 0; i < terminals.size(); ++i) {
      JsonPtr object(cJSON_CreateObject());
      for (int column = 0; column < 6; ++column) {
        AddMember(object.get(), kListingKeys[column],
                  cJSON_CreateString(terminals[i].columns[column].c_str()));
      }
      char* printed = cJSON_PrintUnformatted(object.get());
      out += std::string(i == 0 ? "\n" : ",\n") + (printed != nullptr ? printed : "{}");
      cJSON_free(printed);
    }
    return out + (terminals.empty() ? "]\n" : "\n]\n");
  }
  if (format == ListingFormat::Csv) {
    for (int column = 0; column < 6; ++column)
      out += std::string(column ? "," : "") + kListingKeys[column];
    out += "\n";
    for (const Listed& terminal : terminals) {
      for (int column = 0; column < 6; ++column)
        out += (column ? "," : "") + CsvField(terminal.columns[column]);
      out += "\n";
    }
    return out;
  }
  // A cell is one line of the table: every control character in it (a line
  // break or a tab too) is shown as text, wherever the table goes.
  std::vector<Listed> shown = terminals;
  for (Listed& terminal : shown) {
    for (std::string& cell : terminal.columns)
      cell = ShowEveryControlVisibly(cell);
  }
  size_t widths[6];
  for (int column = 0; column < 6; ++column) {
    widths[column] = ShownWidth(kListingTitles[column]);
    for (const Listed& terminal : shown)
      widths[column] = std::max(widths[column], ShownWidth(terminal.columns[column]));
  }
  const auto row = [&](const std::string(&texts)[6]) {
    std::string line;
    for (int column = 0; column < 6; ++column) {
      line += texts[column];
      if (column < 5)
        line += std::string(widths[column] - ShownWidth(texts[column]) + 2, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
  };
  const std::string titles[6] = {kListingTitles[0], kListingTitles[1], kListingTitles[2],
                                 kListingTitles[3], kListingTitles[4], kListingTitles[5]};
  out += row(titles);
  for (const Listed& terminal : shown)
    out += row(terminal.columns);
  return out;
}

int RunDiscover(CliContext& context, const CliArguments& arguments) {
  const int seconds = arguments.Number("--seconds", kDefaultDiscoverSeconds);
  const auto port = static_cast<uint16_t>(arguments.Number("--port", kDiscoveryPort));
  ListingFormat format = ListingFormat::Table;
  if (const std::string* text = arguments.Value("--format")) {
    if (*text == "json")
      format = ListingFormat::Json;
    else if (*text == "csv")
      format = ListingFormat::Csv;
    else if (*text != "table")
      return ReportUsageError("option '--format' takes table, json or csv, not '" + *text + "'");
  }

  // At most --max-terminals are kept; the others heard are only counted, so
  // memory stays the same however many announce themselves.
  const auto most = static_cast<size_t>(arguments.Number("--max-terminals", kDefaultMaxTerminals));
  DeviceTable table(most);
  AddressCounter unlisted;
  {
    DiscoveryListener listener(table);
    // Called on the listener's thread just before it stores the record, the
    // only thread that stores: a full table refuses an address it lacks.
    const ListenStatus status = listener.Start(port, [&](const DeviceInfo& info) {
      if (table.Size() >= most && !table.Find(info.deviceIp))
        unlisted.Add(AddressOrder(info.deviceIp));
    });
    if (!status.listening) {
      (void)fprintf(stderr, "ovconfigctl: cannot listen on UDP port %u: %s\n", unsigned{port},
                    status.reason.c_str());
      return kExitConnectFailed;
    }
    context.executor.RunFor(std::chrono::seconds(seconds));
  }  // the listener's thread is joined here

  std::vector<Listed> terminals;
  for (const DeviceInfo& info : table.Records()) {
    terminals.push_back({AddressOrder(info.deviceIp),
                         {Utf8Of(info.deviceIp), Utf8Of(info.serverAddress), Utf8Of(info.version),
                          Utf8Of(info.mac), Utf8Of(info.type), Utf8Of(info.serialNumber)}});
  }
  std::sort(terminals.begin(), terminals.end(),
            [](const Listed& a, const Listed& b) { return a.order < b.order; });
  const std::string listing = Listing(terminals, format);
  // cJSON escapes control characters itself; the other formats show them on a console.
  if (format == ListingFormat::Json)
    context.printer.Write(listing);
  else
    context.printer.WriteText(listing);
  if (unlisted.Count() > 0) {
    (void)fprintf(stderr,
                  "ovconfigctl: %s%zu more terminals heard, not listed: --max-terminals reached\n",
                  unlisted.Full() ? "at least " : "", unlisted.Count());
  }
  return kExitDone;
}

// The bulk commands run the engine on this thread (and --jobs - 1 more) and
// print its renderings as they come: the engine calls them one at a time, and
// this thread does nothing else meanwhile, so the printer has one user at a time.

int RunSaveServer(CliContext& context, const CliArguments& arguments) {
  const std::vector<std::string>& terminals = arguments.positional;
  if (!CheckTerminalAddresses(terminals))
    return kExitUsage;
  // A character the code page lacks would point the terminals at another server.
  if (const auto unwritable = FirstUnwritableCharacter(TypedText(*arguments.Value("--server")),
                                                       TextDestination::CodePage))
    return ReportUnwritableText("--server", *unwritable);
  // The port digits only: a text the window's box would read leniently ("80x"
  // as 80) is a typing mistake here, where nobody sees what was read.
  ServerSetting setting;
  if (const char* refusal =
          CheckServerSetting(*arguments.Value("--server"), *arguments.Value("--port"), &setting,
                             PortReading::DigitsOnly)) {
    (void)fprintf(stderr, "%s\n", refusal);
    return kExitUsage;
  }
  SequenceCounter counter;
  const std::string request = BuildServerSettingRequest(setting.serverIp, setting.port, counter);

  SaveToAllSettings lines;
  lines.groupLinesPerTerminal = true;
  SaveToAllHooks hooks;
  hooks.log = [&printer = context.printer](std::string_view text) {
    printer.Print(SplitLogText(text));
  };
  EngineSettings settings;
  settings.jobs = JobsWithinDescriptors(arguments.Number("--jobs", 1), terminals.size());
  settings.answerTimeout = std::chrono::milliseconds(
      arguments.Number("--answer-wait", static_cast<int>(kEngineAnswerTimeout.count())));
  EngineStop stop;
  context.printer.SetPrinting(true);
  const EngineRun run =
      RunOperation(terminals, SetConfigOperation(request, arguments.Has("--reboot")), settings,
                   SaveToAllEvents(lines, std::move(hooks)), stop);
  context.printer.SetPrinting(false);
  const SaveToAllSummary summary = Summarize(run);
  (void)fprintf(stderr,
                "save-server: %zu terminals: %zu success, %zu failed, %zu no answer, %zu connect "
                "failed\n",
                terminals.size(), summary.success, summary.failed, summary.noAnswer,
                summary.connectFailed);
  if (run.AllSucceeded(terminals.size()))
    return kExitDone;
  const bool unreached =
      std::any_of(run.outcomes.begin(), run.outcomes.end(), [](const TerminalOutcome& visited) {
        return visited.outcome == Outcome::ConnectFailed || visited.outcome == Outcome::NotSent ||
               visited.outcome == Outcome::ConnectionLost;
      });
  return unreached ? kExitConnectFailed : kExitNoAnswer;
}

}  // namespace

int RunSetConfigOnTerminals(CliContext& context, const std::string& request, bool staticAddress,
                            const std::vector<std::string>& terminals, int jobs) {
  if (!CheckTerminalAddresses(terminals))
    return kExitUsage;
  if (staticAddress && terminals.size() > 1) {
    (void)fprintf(stderr, "%s\n", kStaticAddressToSeveral);
    return kExitUsage;
  }

  EngineSettings settings;
  settings.jobs = JobsWithinDescriptors(jobs, terminals.size());
  settings.answerTimeout = WaitLimit(context);
  EngineEvents events;
  events.finished = [&printer = context.printer](size_t, const TerminalOutcome& outcome) {
    // A request that could not be handed over (no socket to be had), or a
    // connection lost before the answer, says why.
    std::string result = TerminalResultText(ResultOf(outcome.outcome));
    if (outcome.outcome == Outcome::NotSent || outcome.outcome == Outcome::ConnectionLost)
      result = std::string(OutcomeText(outcome.outcome)) + ": " + outcome.reason;
    printer.WriteText(outcome.terminal + " " + result + "\n");
  };
  EngineStop stop;
  const EngineRun run =
      RunOperation(terminals, SetConfigOperation(request, false), settings, events, stop);
  if (run.AllSucceeded(terminals.size()))
    return kExitDone;
  // Not reached, or the request did not get through whole: 3 over 1.
  const size_t unreached = run.Count(Outcome::ConnectFailed) + run.Count(Outcome::NotSent) +
                           run.Count(Outcome::ConnectionLost);
  return unreached > 0 ? kExitConnectFailed : kExitNoAnswer;
}

const std::vector<CliCommand>& TerminalsCommands() {
  static const std::vector<CliCommand> commands = {
      {.name = "discover",
       .options = {{.name = "--seconds",
                    .value = "N",
                    .help = "how long to listen (default 6)",
                    .number = CliNumber{1, kMostDiscoverSeconds, "a number from 1 to 86400"}},
                   {.name = "--port",
                    .value = "P",
                    .help = "the UDP port to listen on (default 13209)",
                    .number = CliNumber{1, 65535, "a UDP port from 1 to 65535"}},
                   {.name = "--format",
                    .value = "table|json|csv",
                    .help = "a table for people (the default), or JSON or CSV for programs",
                    .completion = CliCompletion::Words,
                    .words = "table json csv"},
                   {.name = "--max-terminals",
                    .value = "N",
                    .help = "list at most N terminals (default 10000); the others are counted",
                    .number = CliNumber{1, kMostMaxTerminals, "a number from 1 to 1000000"}}},
       .summary = "list the terminals that announce themselves within N seconds (default 6)",
       .description = "Listen N seconds (default 6) on UDP port P (default 13209) and list every "
                      "terminal heard, by device ip, with its last announcement: device ip, "
                      "server, version, mac, type and serial number. At most N terminals are "
                      "listed (--max-terminals, default 10000); how many more were heard is said "
                      "on standard error. The table shows every control character in a field as "
                      "text (\\x0a); a CSV field that starts with =, +, -, @, a tab or a carriage "
                      "return gets a leading apostrophe.",
       .run = &RunDiscover},
      {.name = "save-server",
       .positionals = {{.name = "TERMINAL", .occurs = CliOccurs::OnceOrMore}},
       .options = {{.name = "--server",
                    .value = "IP",
                    .help = "the server's address the terminals are given (IPv4 or host name)",
                    .required = true},
                   {.name = "--port",
                    .value = "P",
                    .help = "the server's port the terminals are given (digits, 1 to 65535)",
                    .required = true},
                   {.name = "--reboot", .help = "reboot each terminal afterwards"},
                   {.name = "--jobs", .value = "N", .help = kJobsHelp, .number = kJobsNumber},
                   {.name = "--answer-wait",
                    .value = "MS",
                    .help = "how long to wait for each answer (default 3000, as the page does)",
                    .number = CliNumber{0, INT_MAX,
                                        "milliseconds (a whole number from 0 to 2147483647)"}}},
       .summary = "point each TERMINAL at the server IP:P (and reboot it), as the bulk button does",
       .description = "Point each TERMINAL at the server IP:P (and reboot it), as the Terminals "
                      "tab's bulk button does; prints the \"[save to all]\" lines, a terminal's "
                      "lines together, and a summary on standard error.",
       .run = &RunSaveServer},
  };
  return commands;
}
