// TerminalListModel: the rows of the LAN terminals list (1048), one per device
// IP, each with the five column texts of its terminal's latest announcement and
// its check box. The refresh tick's changes (RowChanges, computed by the device
// table) are applied as they are: the removed device IPs' rows go with
// beginRemoveRows, the new rows are appended with beginInsertRows, and new
// texts of a row or a check box that changes say so with dataChanged; the
// model is never reset. A row is found by its
// device IP and a row's device IP is read from the model, never from a cell's
// text.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "models/terminals/device_table.h"

class TerminalListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 5;

  explicit TerminalListModel(QObject* parent = nullptr);

  // One tick's changes: the rows of changes.removed go, the rows of
  // changes.updated take their new texts (keeping their place and check box),
  // then changes.added are appended in order, unchecked. An added device IP
  // that already has a row keeps that row.
  void Apply(const RowChanges& changes);

  // The row showing deviceIp, or -1.
  int RowOf(std::string_view deviceIp) const;
  // The device IP (narrow, as announced) that row shows; row must exist.
  const std::string& DeviceIp(int row) const { return At(row).deviceIp; }
  bool IsChecked(int row) const { return At(row).checked; }
  // Sets the check box of every row.
  void SetAllChecked(bool checked);
  // The device IPs of the ticked rows, top row first.
  std::vector<std::string> CheckedDeviceIps() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Column 0's check box is the only value that can be set.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The column titles (the same in every layout), left-aligned.
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  // Rows live on the heap, so a removal moves pointers, and the index holds
  // each row's place, so renumbering the rows below a removal hashes nothing.
  struct Row {
    std::string deviceIp;
    std::array<QString, kColumnCount> texts;  // converted once per announcement shown
    bool checked = false;
    int number = 0;  // its place in rows_
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  void RemoveRows(const std::vector<std::string>& deviceIps);
  void AppendRows(const std::vector<TerminalRowTexts>& added);
  void UpdateRows(const std::vector<TerminalRowTexts>& updated);
  Row& At(int row) const { return *rows_[static_cast<size_t>(row)]; }

  std::vector<std::unique_ptr<Row>> rows_;
  // By device IP; the key views the row's own deviceIp.
  std::unordered_map<std::string_view, Row*, Hash, std::equal_to<>> rowOf_;
};
