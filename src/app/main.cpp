// ovconfigtool: the configuration tool's window.
//
//   ovconfigtool [--discovery-port N] [--quit-after-start] [--help]
//
// --discovery-port N listens for terminals' announcements on UDP port N
// instead of 13209 (to run beside another listener; 0 picks a free port, for
// tests). --quit-after-start quits as soon as the window is up, so an
// installation can be checked without a person closing it.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/COVConfigToolApp.h"
#include "models/terminals/announcement.h"

namespace {

constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: ovconfigtool [--discovery-port N] [--quit-after-start] [--help]\n"
    "\n"
    "The configuration tool's window. It reads DefaultValue.json from the working\n"
    "folder (optional: without it only the configuration tab shows) and follows the\n"
    "locale for its layout language (zh_CN, zh_TW, ja_JP, anything else English).\n"
    "Qt's own options (-platform, -style, ...) are taken as well.\n"
    "\n"
    "options:\n"
    "  --discovery-port N  listen for terminals' announcements on UDP port N\n"
    "                      (default 13209; 0 picks a free port)\n"
    "  --quit-after-start  quit with status 0 as soon as the window is up (to check\n"
    "                      an installation)\n"
    "  --help              show this text\n";

bool ReadPort(std::string_view text, uint16_t* port) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535) {
    return false;
  }
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt starts, so the text shows without a display.
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--help") == 0) {
      (void)fputs(kUsage, stdout);
      return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    }
  }
  WindowOptions options;
  options.discoveryPort = kDiscoveryPort;
  bool quitAfterStart = false;
  // Qt takes its own options out of argv first; ours are what remains.
  COVConfigToolApp app(argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    if (arg.rfind("--discovery-port=", 0) == 0) {
      value = arg.substr(strlen("--discovery-port="));
    } else if (arg == "--discovery-port" && i + 1 < argc) {
      value = argv[++i];
    } else if (arg == "--quit-after-start") {
      quitAfterStart = true;
      continue;
    } else {
      (void)fprintf(stderr, "ovconfigtool: unknown argument '%s' (see ovconfigtool --help)\n",
                    argv[i]);
      return kExitUsage;
    }
    if (!ReadPort(value, &options.discoveryPort)) {
      (void)fprintf(stderr,
                    "ovconfigtool: --discovery-port takes a UDP port from 0 to 65535, not '%s'\n",
                    std::string(value).c_str());
      return kExitUsage;
    }
  }
  return app.Run(options, quitAfterStart);
}
