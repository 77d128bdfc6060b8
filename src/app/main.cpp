// ovconfigtool: the configuration tool's window.
//
//   ovconfigtool [--discovery-port N]
//
// --discovery-port N listens for terminals' announcements on UDP port N
// instead of 13209 (to run beside another listener, and for tests).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/COVConfigToolApp.h"
#include "pages/terminals/announcement.h"

namespace {

constexpr int kExitUsage = 2;

bool ReadPort(std::string_view text, uint16_t* port) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > 65535) {
    return false;
  }
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  WindowOptions options;
  options.discoveryPort = kDiscoveryPort;
  // Qt takes its own options out of argv first; ours are what remains.
  COVConfigToolApp app(argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    if (arg.rfind("--discovery-port=", 0) == 0) {
      value = arg.substr(strlen("--discovery-port="));
    } else if (arg == "--discovery-port" && i + 1 < argc) {
      value = argv[++i];
    } else {
      (void)fprintf(stderr,
                    "ovconfigtool: unknown argument '%s' (usage: ovconfigtool "
                    "[--discovery-port N])\n",
                    argv[i]);
      return kExitUsage;
    }
    if (!ReadPort(value, &options.discoveryPort)) {
      (void)fprintf(stderr,
                    "ovconfigtool: --discovery-port takes a UDP port from 1 to 65535, not '%s'\n",
                    std::string(value).c_str());
      return kExitUsage;
    }
  }
  return app.Run(options);
}
