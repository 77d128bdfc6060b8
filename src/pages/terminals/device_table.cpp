#include "pages/terminals/device_table.h"

#include <chrono>

uint32_t SystemTickMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int TerminalRows::Find(std::string_view deviceIp) const {
  const auto found = rowOf_.find(deviceIp);
  return found == rowOf_.end() ? -1 : found->second;
}

void TerminalRows::Append(const std::string& deviceIp) {
  rowOf_.emplace(deviceIp, Count());
  deviceIps_.push_back(deviceIp);
}

std::vector<std::pair<int, int>> TerminalRows::RemoveMarked(const std::vector<bool>& marked) {
  std::vector<std::pair<int, int>> ranges;
  size_t kept = 0;
  for (size_t row = 0; row < deviceIps_.size(); ++row) {
    if (marked[row]) {
      rowOf_.erase(deviceIps_[row]);
      if (!ranges.empty() && ranges.back().first + ranges.back().second == static_cast<int>(row))
        ++ranges.back().second;
      else
        ranges.emplace_back(static_cast<int>(row), 1);
      continue;
    }
    if (kept != row) {
      deviceIps_[kept] = std::move(deviceIps_[row]);
      rowOf_[deviceIps_[kept]] = static_cast<int>(kept);
    }
    ++kept;
  }
  deviceIps_.resize(kept);
  return {ranges.rbegin(), ranges.rend()};
}

void DeviceTable::Store(DeviceInfo info) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = byIp_.find(std::string_view(info.deviceIp));
  if (found != byIp_.end()) {
    // The old record's node moves to the end and takes the new content.
    records_.splice(records_.end(), records_, found->second);
    *found->second = std::move(info);
    return;
  }
  records_.push_back(std::move(info));
  byIp_.emplace(records_.back().deviceIp, std::prev(records_.end()));
}

RowChanges DeviceTable::RefreshTick(TerminalRows& rows, uint32_t now) {
  std::lock_guard<std::mutex> hold(lock_);
  RowChanges changes;
  std::vector<bool> marked;
  for (auto record = records_.begin(); record != records_.end();) {
    const bool aged = static_cast<uint32_t>(now - record->arrivalTime) >= kDeviceAgeLimitMs;
    const int row = rows.Find(record->deviceIp);
    if (!aged) {
      if (row < 0) {
        changes.appended.push_back(
            {record->deviceIp, record->serverAddress, record->version, record->mac, record->type});
      }
      ++record;
      continue;
    }
    // A row made and deleted in the same pass never shows: none is made.
    if (row >= 0) {
      if (marked.empty())
        marked.resize(static_cast<size_t>(rows.Count()), false);
      marked[static_cast<size_t>(row)] = true;
    }
    byIp_.erase(record->deviceIp);
    record = records_.erase(record);
  }
  if (!marked.empty())
    changes.removed = rows.RemoveMarked(marked);
  for (const TerminalRowTexts& texts : changes.appended)
    rows.Append(texts[0]);
  return changes;
}

std::optional<DeviceInfo> DeviceTable::Find(std::string_view deviceIp) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = byIp_.find(deviceIp);
  if (found == byIp_.end())
    return std::nullopt;
  return *found->second;
}

std::vector<DeviceInfo> DeviceTable::Records() const {
  std::lock_guard<std::mutex> hold(lock_);
  return {records_.begin(), records_.end()};
}

size_t DeviceTable::Size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return records_.size();
}
