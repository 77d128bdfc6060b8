#include "models/terminals/announcement.h"

#include <cjson/cJSON.h>

#include <cstring>

#include "session/request.h"
#include "support/text_encoding.h"

namespace {

constexpr std::string_view kHostScheme = "tcp://";
constexpr size_t kSerialNumberBytes = 16;

std::string Fit(std::string_view text, size_t capacity) {
  return std::string(CutAnsiText(text, capacity - 1));
}

// The member's string value, or nothing for a missing member or another type.
std::string_view StringMember(const cJSON* object, const char* name) {
  const cJSON* member = cJSON_GetObjectItem(object, name);
  if (!cJSON_IsString(member) || member->valuestring == nullptr)
    return {};
  return member->valuestring;
}

bool IsLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

// ASCII letters to upper case; the second byte of a double-byte character can
// look like a letter and stays as it is.
std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(byte)) {
      ++i;
    } else if (byte >= 'a' && byte <= 'z') {
      out[i] = static_cast<char>(byte - 'a' + 'A');
    }
  }
  return out;
}

std::string SerialNumberOf(std::string_view uuid) {
  // Upper-cased whole, so a character's two bytes are told apart from the start.
  const std::string upper = UpperCaseAscii(uuid);
  const std::string_view all = upper;
  const std::string_view last =
      all.size() > kSerialNumberBytes ? all.substr(all.size() - kSerialNumberBytes) : all;
  return Fit(last, kSerialNumberCapacity);
}

std::string ServerAddressOf(std::string_view host) {
  // Terminals report "tcp://host:port"; the list shows "host:port".
  if (host.substr(0, kHostScheme.size()) == kHostScheme)
    host.remove_prefix(kHostScheme.size());
  return Fit(host, kServerAddressCapacity);
}

}  // namespace

std::string_view AnnouncementText(std::string_view datagram) {
  datagram = datagram.substr(0, kAnnouncementBufferBytes - 1);
  const size_t nul = datagram.find('\0');
  return nul == std::string_view::npos ? datagram : datagram.substr(0, nul);
}

std::optional<DeviceInfo> ReadAnnouncement(std::string_view datagram, std::string_view deviceIp,
                                           uint32_t arrivalTime) {
  const std::string_view text = AnnouncementText(datagram);
  if (text.empty())
    return std::nullopt;
  DeviceInfo info;
  info.arrivalTime = arrivalTime;
  info.deviceIp = Fit(deviceIp, kDeviceIpCapacity);
  info.announcementText = std::string(text);

  const JsonPtr document(cJSON_ParseWithLength(text.data(), text.size()));
  if (!cJSON_IsObject(document.get()))
    return info;
  info.serverAddress = ServerAddressOf(StringMember(document.get(), "host"));
  info.version = Fit(StringMember(document.get(), "version"), kVersionCapacity);
  info.type = Fit(StringMember(document.get(), "type"), kTypeCapacity);
  info.mac = Fit(StringMember(document.get(), "mac"), kMacCapacity);
  info.serialNumber = SerialNumberOf(StringMember(document.get(), "uuid"));
  return info;
}
