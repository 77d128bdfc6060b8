// The discovery listener: a thread that receives terminals' UDP announcements
// and stores a record per announcement in the device table.
//
// It binds at Start, on the caller's thread, so the caller learns at once
// whether it listens and can say so; the thread then only receives. Stop ends
// the thread within a few milliseconds (no receive time-out to sit out) and
// joins it. The thread never touches a window: what it hands on (a stored
// record, for the clipboard) goes to a callback that posts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "models/terminals/announcement.h"
#include "models/terminals/device_table.h"
#include "support/ov_thread.h"
#include "support/ov_udp.h"

struct ListenStatus {
  bool listening = false;
  uint16_t port = 0;   // the port asked for (the bound one when listening)
  std::string reason;  // why not, when not: "address already in use"
};

class DiscoveryListener {
 public:
  // Called on the listener thread for each record, just before it is stored.
  using StoredCallback = std::function<void(const DeviceInfo&)>;

  DiscoveryListener(DeviceTable& table, MillisecondClock clock = SystemTickMs);
  ~DiscoveryListener();  // Stop
  DiscoveryListener(const DiscoveryListener&) = delete;
  DiscoveryListener& operator=(const DiscoveryListener&) = delete;

  // Binds a UDP socket with the reuse-address option to port on every local
  // address (port 0 lets the system pick) and starts the thread. Once only.
  ListenStatus Start(uint16_t port, StoredCallback stored = {});
  // Ends the thread and joins it. Safe to call twice, and without Start.
  void Stop();

  bool Listening() const { return thread_.running.load() != 0; }
  // Datagrams stored so far (for diagnostics and benchmarks).
  uint64_t Stored() const { return stored_.load(); }

 private:
  static void ThreadMain(void* self);
  void Receive();

  DeviceTable& table_;
  MillisecondClock clock_;
  StoredCallback storedCallback_;
  ov_udp socket_;
  ov_thread thread_;
  bool started_ = false;
  std::atomic<uint64_t> stored_{0};
};
