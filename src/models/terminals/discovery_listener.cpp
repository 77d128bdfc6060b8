#include "models/terminals/discovery_listener.h"

#include <chrono>
#include <thread>

#include "support/ipv4_text.h"

DiscoveryListener::DiscoveryListener(DeviceTable& table, MillisecondClock clock)
    : table_(table), clock_(std::move(clock)) {}

DiscoveryListener::~DiscoveryListener() {
  Stop();
}

ListenStatus DiscoveryListener::Start(uint16_t port, StoredCallback stored) {
  ListenStatus status;
  status.port = port;
  if (started_) {
    status.reason = "already started";
    return status;
  }
  started_ = true;
  if (socket_.Bind(0, port, &status.reason) != 0)
    return status;
  storedCallback_ = std::move(stored);
  if (ov_thread_start(&thread_, &DiscoveryListener::ThreadMain, this) != 0) {
    status.reason = "no thread could be started";
    return status;
  }
  status.listening = true;
  status.port = socket_.Port();
  return status;
}

void DiscoveryListener::Stop() {
  socket_.Interrupt();
  ov_thread_join(&thread_);
}

namespace {
constexpr std::chrono::milliseconds kErrorRest{10};
}  // namespace

void DiscoveryListener::ThreadMain(void* self) {
  static_cast<DiscoveryListener*>(self)->Receive();
}

void DiscoveryListener::Receive() {
  // Only the bytes received count; a longer datagram is cut to the buffer.
  char buffer[kAnnouncementBufferBytes];
  for (;;) {
    uint32_t sender = 0;
    const int received =
        socket_.RecvFrom(buffer, static_cast<int>(sizeof buffer), &sender, /*timeoutMs=*/-1);
    if (received == OV_UDP_INTERRUPTED)
      return;
    if (received == -1) {
      // A failing socket must not spin; the rest is short enough for Stop.
      std::this_thread::sleep_for(kErrorRest);
      continue;
    }
    if (received <= 0)
      continue;  // an empty datagram, or a wait that ended with nothing
    std::optional<DeviceInfo> info = ReadAnnouncement(
        std::string_view(buffer, static_cast<size_t>(received)), FormatIpv4(sender), clock_());
    if (!info)
      continue;
    // The callback (the clipboard's) comes first, as the record is stored.
    if (storedCallback_)
      storedCallback_(*info);
    table_.Store(std::move(*info));
    stored_.fetch_add(1, std::memory_order_relaxed);
  }
}
