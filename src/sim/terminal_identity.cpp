/*
 * Builds a terminal's identity strings from its host-order IPv4 address, formatting the address's
 * bytes into fixed patterns in one stack buffer reused for each string.
 */
#include "sim/terminal_identity.h"

#include <cstdio>

#include "support/ipv4_text.h"

namespace ovsim {

TerminalIdentity MakeTerminalIdentity(uint32_t ip) {
  TerminalIdentity identity;
  identity.ip = FormatIpv4(ip);

  char text[64];
  (void)snprintf(text, sizeof text, "02:4F:56:%02X:%02X:%02X", (ip >> 16) & 0xFFu,
                 (ip >> 8) & 0xFFu, ip & 0xFFu);
  identity.mac = text;

  (void)snprintf(text, sizeof text, "4f56534d000000000000%012x", ip);
  identity.uuid = text;

  (void)snprintf(text, sizeof text, "OVSS%03u%03u%03u%03u", (ip >> 24) & 0xFFu, (ip >> 16) & 0xFFu,
                 (ip >> 8) & 0xFFu, ip & 0xFFu);
  identity.ss_sn = text;

  identity.factory_name = "OV Terminal " + identity.ip;
  return identity;
}

}  // namespace ovsim
