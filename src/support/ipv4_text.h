// IPv4 addresses as text, for the tool and the simulator alike (header-only:
// the simulator links none of the tool's libraries).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// "192.168.1.23" for 0xC0A80117 (host byte order).
inline std::string FormatIpv4(uint32_t ip) {
  char text[16];
  (void)snprintf(text, sizeof text, "%u.%u.%u.%u", (ip >> 24) & 0xFFu, (ip >> 16) & 0xFFu,
                 (ip >> 8) & 0xFFu, ip & 0xFFu);
  return text;
}
