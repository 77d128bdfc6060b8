// What a terminal announces about itself, and how a received datagram becomes
// the record the LAN terminals page keeps for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Capacities of the record's texts, terminator counted, as the terminals'
// C structures count them. Longer values are cut at a character boundary.
inline constexpr size_t kDeviceIpCapacity = 32;
inline constexpr size_t kServerAddressCapacity = 128;
inline constexpr size_t kVersionCapacity = 32;
inline constexpr size_t kMacCapacity = 32;
inline constexpr size_t kSerialNumberCapacity = 32;
inline constexpr size_t kTypeCapacity = 32;
inline constexpr size_t kAnnouncementCapacity = 1024;

// The receive buffer: a datagram's text is what precedes its first NUL within
// the first 1023 bytes.
inline constexpr size_t kAnnouncementBufferBytes = kAnnouncementCapacity;

// The UDP port terminals announce themselves to.
inline constexpr uint16_t kDiscoveryPort = 13209;

// One heard terminal. Texts are narrow (system code page), as received.
struct DeviceInfo {
  uint32_t arrivalTime = 0;  // millisecond tick when the datagram arrived (wraps)
  std::string deviceIp;      // the sender's address, "192.168.1.23"
  std::string serverAddress;
  std::string version;
  std::string mac;
  std::string serialNumber;
  std::string type;
  std::string announcementText;  // the datagram's text as received
  bool operator==(const DeviceInfo&) const = default;
};

// The text of a datagram: up to its first NUL, at most 1023 bytes.
std::string_view AnnouncementText(std::string_view datagram);

// The record for a datagram from deviceIp, or nullopt when its text is empty.
// A JSON object gives the fields "host", "version", "type", "mac" and "uuid"
// (names in any case, the first member of a name counts, strings only; a
// UTF-8 byte-order mark is skipped); "host" loses a leading "tcp://", and the
// serial number is the last 16 bytes of "uuid" in ASCII upper case. Any other
// text still gives a record with only the address, the time and the text.
std::optional<DeviceInfo> ReadAnnouncement(std::string_view datagram, std::string_view deviceIp,
                                           uint32_t arrivalTime);
