// Who a simulated terminal is. Everything is derived from the terminal's IPv4
// address, so a terminal keeps its identity across runs and the terminals of one
// process (--count, consecutive addresses) are all different.
//
// For the terminal at 127.0.0.2 (address 0x7F000002):
//   MAC            "02:4F:56:00:00:02"   locally administered prefix 02:4F:56 ("OV"), then the
//                                        address's last three bytes, upper-case hex
//   UUID           "4f56534d00000000000000007f000002"
//                                        32 lower-case hex digits: "4f56534d" ("OVSM"), twelve
//                                        zeros, the address as twelve hex digits; the last 16
//                                        are what the tool's terminal list shows as serial number
//   SS serial no.  "OVSS127000000002"    "OVSS" and the four bytes as three decimal digits each
//   factory name   "OV Terminal 127.0.0.2"
//   version        "1.0.0-sim", type "OV-SIM" (the same for every simulated terminal)
#pragma once

#include <cstdint>
#include <string>

namespace ovsim {

inline constexpr const char* kTerminalVersion = "1.0.0-sim";
inline constexpr const char* kTerminalType = "OV-SIM";

struct TerminalIdentity {
  std::string ip;  // dotted, "127.0.0.2"
  std::string mac;
  std::string uuid;
  std::string ss_sn;
  std::string factory_name;
};

// ip in host byte order (127.0.0.2 is 0x7F000002).
TerminalIdentity MakeTerminalIdentity(uint32_t ip);

}  // namespace ovsim
