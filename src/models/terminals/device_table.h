// The terminals heard, and what the list that shows them must change.
//
// DeviceTable keeps one record per device IP, oldest arrival first; the
// discovery listener stores into it and the page's refresh tick ages it out.
// Each record knows whether the list shows it, so a tick is one pass over the
// records, whatever the list holds, and names the rows to add and to remove:
// storing a record and a tick cost the same per terminal with 10,000
// terminals as with 10.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "models/terminals/announcement.h"

// A record stays while its last announcement is less than this old.
inline constexpr uint32_t kDeviceAgeLimitMs = 5000;

// A millisecond tick counter that wraps at 32 bits. Injected, so ageing is
// tested without waiting.
using MillisecondClock = std::function<uint32_t()>;
// Milliseconds of the system's steady clock, cut to 32 bits.
uint32_t SystemTickMs();

// The five column texts of a row: device IP, server address, version, MAC, type.
using TerminalRowTexts = std::array<std::string, 5>;

// What a tick changes in the list, row by device IP: it removes the rows of
// the terminals that fell silent (removed, oldest arrival first), appends a
// row for each terminal heard since (added, in the table's order, at the
// bottom of the list), and gives the new texts of the rows whose terminal
// announced other texts since the last tick (updated; the row keeps its place
// and its check box). No device IP is in two of them.
struct RowChanges {
  std::vector<std::string> removed;
  std::vector<TerminalRowTexts> added;
  std::vector<TerminalRowTexts> updated;
  bool Empty() const { return removed.empty() && added.empty() && updated.empty(); }
};

class DeviceTable {
 public:
  // A table that keeps at most capacity device IPs (unbounded by default).
  explicit DeviceTable(size_t capacity = SIZE_MAX) : capacity_(capacity) {}

  // The listener's step: drops the record of info.deviceIp, if any, and
  // appends info at the end. A device IP the table does not hold yet is not
  // stored once it holds capacity of them: false then, true when stored.
  bool Store(DeviceInfo info);

  // The refresh tick, holding the table lock for the whole pass: every record
  // without a row gets one; every record whose last announcement is
  // kDeviceAgeLimitMs or older (now minus arrival, unsigned 32-bit) goes,
  // with its row; a row whose terminal announced other texts since gets the
  // latest ones. The table feeds one list: it takes the changes as applied.
  RowChanges RefreshTick(uint32_t now);

  // The record of deviceIp, if one is kept.
  std::optional<DeviceInfo> Find(std::string_view deviceIp) const;
  // Every record, oldest arrival first.
  std::vector<DeviceInfo> Records() const;
  size_t Size() const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  // A place in the table's order: a tick reads these one after the other and
  // looks at nothing else for a terminal that stays and has its row.
  struct Slot {
    uint32_t arrivalTime;
    uint32_t key;  // kDeadSlot once its record was replaced or removed
    bool shown;    // the list has a row for the key's device IP
    bool changed;  // that row shows texts of an earlier announcement
  };
  static constexpr uint32_t kDeadSlot = UINT32_MAX;
  // A device IP's record, under a key that stays while the address is kept.
  struct Entry {
    DeviceInfo info;
    size_t slot = 0;  // its place in order_
  };

  void Compact();

  const size_t capacity_;
  mutable std::mutex lock_;  // the table lock
  std::vector<Slot> order_;  // oldest arrival first, with dead slots in between
  size_t deadSlots_ = 0;
  std::vector<Entry> entries_;
  std::vector<uint32_t> freeKeys_;
  std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> keyOf_;
};
