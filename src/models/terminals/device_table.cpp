#include "models/terminals/device_table.h"

#include <chrono>
#include <cstdint>

uint32_t SystemTickMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool DeviceTable::Store(DeviceInfo info) {
  std::lock_guard<std::mutex> hold(lock_);
  uint32_t key;
  bool shown = false;
  bool changed = false;
  const auto found = keyOf_.find(std::string_view(info.deviceIp));
  if (found == keyOf_.end() && keyOf_.size() >= capacity_)
    return false;
  if (found != keyOf_.end()) {
    key = found->second;
    // The old record leaves its place; the address keeps its key (and its row).
    Slot& old = order_[entries_[key].slot];
    shown = old.shown;
    const DeviceInfo& before = entries_[key].info;
    changed = old.changed || before.serverAddress != info.serverAddress ||
              before.version != info.version || before.mac != info.mac || before.type != info.type;
    old.key = kDeadSlot;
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
  entry.slot = order_.size();
  order_.push_back({info.arrivalTime, key, shown, shown && changed});
  entry.info = std::move(info);
  // Every record stored once a second leaves a dead slot behind: the order is
  // rewritten once they outnumber the live ones, so it stays at most twice
  // the number of terminals.
  if (deadSlots_ > 64 && deadSlots_ > order_.size() / 2)
    Compact();
  return true;
}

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

RowChanges DeviceTable::RefreshTick(uint32_t now) {
  std::lock_guard<std::mutex> hold(lock_);
  RowChanges changes;
  for (Slot& slot : order_) {
    if (slot.key == kDeadSlot)
      continue;
    Entry& entry = entries_[slot.key];
    // The tick reads its clock before it takes the lock, so a record stored in
    // between can have arrived a moment after now: it is new, not 49 days old.
    const uint32_t age = now - slot.arrivalTime;
    const bool arrivedAfterNow = age > UINT32_MAX - kDeviceAgeLimitMs;
    const bool aged = !arrivedAfterNow && age >= kDeviceAgeLimitMs;
    if (!aged) {
      const DeviceInfo& record = entry.info;
      if (!slot.shown) {
        changes.added.push_back(
            {record.deviceIp, record.serverAddress, record.version, record.mac, record.type});
        slot.shown = true;
      } else if (slot.changed) {
        changes.updated.push_back(
            {record.deviceIp, record.serverAddress, record.version, record.mac, record.type});
      }
      slot.changed = false;
      continue;
    }
    // A row made and deleted in the same pass never shows: none is made.
    if (slot.shown)
      changes.removed.push_back(entry.info.deviceIp);
    keyOf_.erase(entry.info.deviceIp);
    entry.info = DeviceInfo();
    freeKeys_.push_back(slot.key);
    slot.key = kDeadSlot;
    ++deadSlots_;
  }
  if (deadSlots_ > order_.size() / 2)
    Compact();
  return changes;
}

std::optional<DeviceInfo> DeviceTable::Find(std::string_view deviceIp) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = keyOf_.find(deviceIp);
  if (found == keyOf_.end())
    return std::nullopt;
  return entries_[found->second].info;
}

std::vector<DeviceInfo> DeviceTable::Records() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<DeviceInfo> records;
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
