// The announcement parser: every datagram gives a record whose texts fit the
// terminals' C buffers, cut only at character boundaries, or no record for an
// empty text.
#include <string>

#include "fuzz_support.h"
#include "models/terminals/announcement.h"
#include "support/ipv4_text.h"

namespace {

void CheckField(const std::string& field, size_t capacity) {
  FUZZ_CHECK(field.size() <= capacity - 1);
  FUZZ_CHECK(field.find('\0') == std::string::npos);
  fuzz::CopyIntoCapacity<char>(field, capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader in(data, size);
  // The sender's address comes from the socket, not from the datagram.
  const uint32_t ip = static_cast<uint32_t>(in.Word()) << 16 | in.Word();
  const std::string deviceIp = FormatIpv4(ip);
  const std::string_view datagram = in.Rest();

  const std::string_view text = AnnouncementText(datagram);
  FUZZ_CHECK(text.size() < kAnnouncementBufferBytes);
  FUZZ_CHECK(text.find('\0') == std::string_view::npos);
  FUZZ_CHECK(datagram.substr(0, text.size()) == text);

  const std::optional<DeviceInfo> info = ReadAnnouncement(datagram, deviceIp, 1234);
  FUZZ_CHECK(info.has_value() == !text.empty());
  if (!info)
    return 0;
  FUZZ_CHECK(info->announcementText == text);
  FUZZ_CHECK(info->arrivalTime == 1234);
  CheckField(info->deviceIp, kDeviceIpCapacity);
  CheckField(info->serverAddress, kServerAddressCapacity);
  CheckField(info->version, kVersionCapacity);
  CheckField(info->mac, kMacCapacity);
  CheckField(info->serialNumber, kSerialNumberCapacity);
  CheckField(info->type, kTypeCapacity);
  CheckField(info->announcementText, kAnnouncementCapacity);
  FUZZ_CHECK(info->serialNumber.size() <= 16);
  FUZZ_CHECK(info->deviceIp == deviceIp);
  // The same datagram gives the same record.
  FUZZ_CHECK(ReadAnnouncement(datagram, deviceIp, 1234) == info);
  return 0;
}
