// The TCP port a terminal takes the tool's requests on, for the tool and the
// simulator alike (header-only: the simulator links none of the tool's libraries).
#pragma once

#include <cstdint>

inline constexpr uint16_t kDefaultTerminalPort = 13202;
