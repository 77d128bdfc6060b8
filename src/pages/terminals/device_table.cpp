/*
 * Keeps the table of announced terminals and turns it into list changes on each refresh tick.
 * DeviceTable stores one Entry per device IP under a numeric key, which is reused from freeKeys_
 * after removal. order_ keeps Slots in the order of storing, and a replaced or removed record
 * leaves a dead slot until Compact closes the gaps. TerminalRows maps both device IP and table key
 * to a list row. RefreshTick walks order_ once under lock_: it marks aged rows for RemoveMarked,
 * then appends rows for live records that have none.
 */
#include "pages/terminals/device_table.h"

#include <chrono>

// This wraps about every 49.7 days. RefreshTick subtracts in unsigned 32 bits, so for example
// arrival 4294967000 and now 200 give an age of 496.
uint32_t SystemTickMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int TerminalRows::Find(std::string_view deviceIp) const {
  const auto found = rowOf_.find(deviceIp);
  return found == rowOf_.end() ? -1 : found->second;
}

// The new row goes at the bottom. rowOfKey_ grows with -1 fill; for example, key 7 with size 3
// resizes to 8 and leaves keys 3 to 6 at -1. emplace keeps an existing mapping, so only an IP
// without a row may be appended.
void TerminalRows::Append(const std::string& deviceIp, uint32_t key) {
  const int row = Count();
  rowOf_.emplace(deviceIp, row);
  if (key >= rowOfKey_.size())
    rowOfKey_.resize(key + 1, -1);
  rowOfKey_[key] = row;
  rows_.push_back({deviceIp, key});
}

// marked needs one flag per row. One stable pass shifts kept rows up and rewrites both indexes.
// Removed rows are merged into runs by their original index, and the runs are returned last first,
// so deleting them in that order never shifts a later run. For example, with rows 1, 2 and 5 of 7
// marked, the result is {5,1},{1,2}, and rows 0, 3, 4 and 6 become rows 0 to 3.
std::vector<std::pair<int, int>> TerminalRows::RemoveMarked(const std::vector<bool>& marked) {
  std::vector<std::pair<int, int>> ranges;
  size_t kept = 0;
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (marked[row]) {
      rowOf_.erase(rows_[row].deviceIp);
      // Clearing this matters because Store reuses the key, and a new record under it must not
      // find the old row.
      rowOfKey_[rows_[row].key] = -1;
      if (!ranges.empty() && ranges.back().first + ranges.back().second == static_cast<int>(row))
        ++ranges.back().second;
      else
        ranges.emplace_back(static_cast<int>(row), 1);
      continue;
    }
    if (kept != row) {
      rows_[kept] = std::move(rows_[row]);
      rowOf_[rows_[kept].deviceIp] = static_cast<int>(kept);
      rowOfKey_[rows_[kept].key] = static_cast<int>(kept);
    }
    ++kept;
  }
  rows_.resize(kept);
  return {ranges.rbegin(), ranges.rend()};
}

void DeviceTable::Store(DeviceInfo info) {
  std::lock_guard<std::mutex> hold(lock_);
  uint32_t key;
  const auto found = keyOf_.find(std::string_view(info.deviceIp));
  if (found != keyOf_.end()) {
    key = found->second;
    // The old record leaves its place; the address keeps its key (and its row).
    order_[entries_[key].slot].key = kDeadSlot;
    ++deadSlots_;
  } else if (!freeKeys_.empty()) {
    key = freeKeys_.back();
    freeKeys_.pop_back();
    keyOf_.emplace(info.deviceIp, key);
  } else {
    key = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
    keyOf_.emplace(info.deviceIp, key);
  }
  Entry& entry = entries_[key];
  // The slot index is the size before push_back, so it is the new back of order_.
  entry.slot = order_.size();
  order_.push_back({info.arrivalTime, key});
  entry.info = std::move(info);
  // Every record stored once a second leaves a dead slot behind: the order is
  // rewritten once they outnumber the live ones, so it stays at most twice
  // the number of terminals.
  if (deadSlots_ > 64 && deadSlots_ > order_.size() / 2)
    Compact();
}

// Keeps the live slots in order and rewrites each entry's slot, which Store needs to find the slot
// to kill on replacement.
void DeviceTable::Compact() {
  size_t kept = 0;
  for (const Slot& slot : order_) {
    if (slot.key == kDeadSlot)
      continue;
    entries_[slot.key].slot = kept;
    order_[kept++] = slot;
  }
  order_.resize(kept);
  deadSlots_ = 0;
}

RowChanges DeviceTable::RefreshTick(TerminalRows& rows, uint32_t now) {
  std::lock_guard<std::mutex> hold(lock_);
  RowChanges changes;
  std::vector<bool> marked;
  std::vector<uint32_t> appended;
  for (Slot& slot : order_) {
    if (slot.key == kDeadSlot)
      continue;
    // An age of exactly kDeviceAgeLimitMs already counts as aged.
    const bool aged = static_cast<uint32_t>(now - slot.arrivalTime) >= kDeviceAgeLimitMs;
    const int row = rows.RowOfKey(slot.key);
    if (!aged) {
      if (row < 0)
        appended.push_back(slot.key);
      continue;
    }
    // A row made and deleted in the same pass never shows: none is made.
    if (row >= 0) {
      // marked is sized only when the first aged row is seen, so a tick without removals allocates
      // nothing.
      if (marked.empty())
        marked.resize(static_cast<size_t>(rows.Count()), false);
      marked[static_cast<size_t>(row)] = true;
    }
    Entry& entry = entries_[slot.key];
    keyOf_.erase(entry.info.deviceIp);
    // The key is freed, and its info is reset before the key goes to freeKeys_ for reuse by Store.
    entry.info = DeviceInfo();
    freeKeys_.push_back(slot.key);
    slot.key = kDeadSlot;
    ++deadSlots_;
  }
  if (!marked.empty())
    changes.removed = rows.RemoveMarked(marked);
  // New rows follow order_, so they appear oldest arrival first.
  for (const uint32_t key : appended) {
    const DeviceInfo& record = entries_[key].info;
    changes.appended.push_back(
        {record.deviceIp, record.serverAddress, record.version, record.mac, record.type});
    rows.Append(record.deviceIp, key);
  }
  // Unlike Store, this has no floor of 64, so a tick that kills most slots compacts at once.
  if (deadSlots_ > order_.size() / 2)
    Compact();
  return changes;
}

std::optional<DeviceInfo> DeviceTable::Find(std::string_view deviceIp) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = keyOf_.find(deviceIp);
  if (found == keyOf_.end())
    return std::nullopt;
  // This returns a copy made under the lock, so the caller's record does not change with later
  // stores.
  return entries_[found->second].info;
}

std::vector<DeviceInfo> DeviceTable::Records() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<DeviceInfo> records;
  // order_.size() minus deadSlots_ is the number of live records, which is also what Size reports.
  records.reserve(order_.size() - deadSlots_);
  for (const Slot& slot : order_) {
    if (slot.key != kDeadSlot)
      records.push_back(entries_[slot.key].info);
  }
  return records;
}

size_t DeviceTable::Size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return order_.size() - deadSlots_;
}
