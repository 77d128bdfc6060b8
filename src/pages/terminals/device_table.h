// The terminals heard, and the list rows that show them.
//
// DeviceTable keeps one record per device IP, oldest arrival first; the
// discovery listener stores into it and the page's refresh tick ages it out.
// TerminalRows mirrors the list: one row per device IP, in list order. Both
// are indexed by device IP, so storing a record, a tick and a row lookup cost
// the same per terminal with 10,000 terminals as with 10: a tick is one pass
// over the records, whatever the list holds.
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

#include "pages/terminals/announcement.h"

// A record stays while its last announcement is less than this old.
inline constexpr uint32_t kDeviceAgeLimitMs = 5000;

// A millisecond tick counter that wraps at 32 bits. Injected, so ageing is
// tested without waiting.
using MillisecondClock = std::function<uint32_t()>;
// Milliseconds of the system's steady clock, cut to 32 bits.
uint32_t SystemTickMs();

// The five column texts of a row: device IP, server address, version, MAC, type.
using TerminalRowTexts = std::array<std::string, 5>;

// What a tick changed in the list. Removals are applied first, bottom-most
// range first (each is {first row, row count} in the list as it was); then the
// appended rows go at the bottom, in order. The list then reads exactly as if
// each record had been handled one after the other.
struct RowChanges {
  std::vector<std::pair<int, int>> removed;
  std::vector<TerminalRowTexts> appended;
  bool Empty() const { return removed.empty() && appended.empty(); }
};

class TerminalRows {
 public:
  int Count() const { return static_cast<int>(rows_.size()); }
  // The row showing deviceIp, or -1.
  int Find(std::string_view deviceIp) const;
  const std::string& DeviceIp(int row) const { return rows_[static_cast<size_t>(row)].deviceIp; }

 private:
  friend class DeviceTable;
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  struct Row {
    std::string deviceIp;
    uint32_t key;  // the table's key of its device IP
  };
  // The row of a table key, or -1; the tick's lookup, without hashing.
  int RowOfKey(uint32_t key) const { return key < rowOfKey_.size() ? rowOfKey_[key] : -1; }
  void Append(const std::string& deviceIp, uint32_t key);
  // Removes the marked rows and returns them as ranges, bottom-most first.
  std::vector<std::pair<int, int>> RemoveMarked(const std::vector<bool>& marked);

  std::vector<Row> rows_;
  std::vector<int> rowOfKey_;
  std::unordered_map<std::string, int, Hash, std::equal_to<>> rowOf_;
};

class DeviceTable {
 public:
  // The listener's step: drops the record of info.deviceIp, if any, and
  // appends info at the end.
  void Store(DeviceInfo info);

  // The refresh tick, holding the table lock for the whole pass: every record
  // without a row gets one; every record whose last announcement is
  // kDeviceAgeLimitMs or older (now minus arrival, unsigned 32-bit) goes,
  // with its row. Rows keep the texts they were created with. The table is
  // meant to feed one TerminalRows (the list's).
  RowChanges RefreshTick(TerminalRows& rows, uint32_t now);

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
  };
  static constexpr uint32_t kDeadSlot = UINT32_MAX;
  // A device IP's record, under a key that stays while the address is kept.
  struct Entry {
    DeviceInfo info;
    size_t slot = 0;  // its place in order_
  };

  void Compact();

  mutable std::mutex lock_;  // the table lock
  std::vector<Slot> order_;  // oldest arrival first, with dead slots in between
  size_t deadSlots_ = 0;
  std::vector<Entry> entries_;
  std::vector<uint32_t> freeKeys_;
  std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> keyOf_;
};
