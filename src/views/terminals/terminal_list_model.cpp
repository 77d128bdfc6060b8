/*
 * Shows the LAN terminal rows in a Qt table and turns each tick's RowChanges into incremental row
 * signals, never a reset. Each row is a heap Row in rows_ and is also indexed by device IP in
 * rowOf_. The keys of rowOf_ view the row's own deviceIp string, so an entry must leave rowOf_
 * before its Row is freed. Each Row's number must equal its index in rows_, because RowOf returns
 * that number. Check state lives only in the Row and changes through setData from the view or
 * through SetAllChecked.
 */
#include "views/terminals/terminal_list_model.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "resources/language_tables.h"
#include "support/text_encoding.h"
#include "views/common/view_support.h"

// Both the title table and the row-text tuple must have exactly kColumnCount entries, so indexing
// texts by column and TerminalListColumns by section stays in range.
static_assert(std::size(TerminalListColumns) == TerminalListModel::kColumnCount);
static_assert(std::tuple_size_v<TerminalRowTexts> == TerminalListModel::kColumnCount);

TerminalListModel::TerminalListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The order matters. Removals go first, so an IP that is both removed and added comes back as a
// fresh, unchecked row at the bottom. Updates run before appends, so they touch only rows that
// were already shown.
void TerminalListModel::Apply(const RowChanges& changes) {
  if (!changes.removed.empty())
    RemoveRows(changes.removed);
  if (!changes.updated.empty())
    UpdateRows(changes.updated);
  if (!changes.added.empty())
    AppendRows(changes.added);
}

void TerminalListModel::RemoveRows(const std::vector<std::string>& deviceIps) {
  // Holds the row numbers of the removed IPs that have rows. Unknown IPs are skipped, and repeats
  // are dropped by the unique step after sorting.
  std::vector<int> doomed;
  doomed.reserve(deviceIps.size());
  for (const std::string& deviceIp : deviceIps) {
    const int row = RowOf(deviceIp);
    if (row >= 0)
      doomed.push_back(row);
  }
  if (doomed.empty())
    return;
  // Bottom-most first, a run of neighbouring rows at a time: the rows above a
  // run keep their numbers while it goes.
  std::sort(doomed.begin(), doomed.end(), std::greater<>());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  // Splits the descending numbers into runs of adjacent rows. For example, {7,6,5,2} gives run
  // 5..7 first and then 2..2. Because 5..7 goes first, row 2 still has its old number when its
  // turn comes.
  for (size_t next = 0; next < doomed.size();) {
    const int last = doomed[next];
    int first = last;
    for (++next; next < doomed.size() && doomed[next] == first - 1; ++next)
      first = doomed[next];
    beginRemoveRows(QModelIndex(), first, last);
    // The rowOf_ entries are erased before rows_ frees the Rows, because their keys point into
    // those Rows' deviceIp strings.
    for (int row = first; row <= last; ++row)
      rowOf_.erase(std::string_view(At(row).deviceIp));
    rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
    endRemoveRows();
  }
  // The rows below the top-most run moved up. (Only RowOf reads the numbers.)
  for (size_t row = static_cast<size_t>(doomed.back()); row < rows_.size(); ++row)
    rows_[row]->number = static_cast<int>(row);
}

void TerminalListModel::AppendRows(const std::vector<TerminalRowTexts>& added) {
  std::vector<const TerminalRowTexts*> fresh;
  fresh.reserve(added.size());
  for (const TerminalRowTexts& texts : added) {
    // A text is skipped if its IP already has a row or appeared earlier in this batch, so the
    // first of any duplicates wins.
    const bool shown = RowOf(texts[0]) >= 0 ||
                       std::any_of(fresh.begin(), fresh.end(),
                                   [&](const auto* other) { return (*other)[0] == texts[0]; });
    if (!shown)
      fresh.push_back(&texts);
  }
  if (fresh.empty())
    return;
  // The empty check above guarantees at least one new row, so the range first..first+n-1 is never
  // empty.
  const int first = static_cast<int>(rows_.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(fresh.size()) - 1);
  for (const TerminalRowTexts* texts : fresh) {
    auto row = std::make_unique<Row>();
    row->deviceIp = (*texts)[0];
    for (size_t column = 0; column < texts->size(); ++column)
      row->texts[column] = FromU16(AnsiToWide((*texts)[column]));
    row->number = static_cast<int>(rows_.size());
    // The key views the deviceIp of the heap Row. Moving the unique_ptr into rows_ does not move
    // the Row, so the key stays valid.
    rowOf_.emplace(std::string_view(row->deviceIp), row.get());
    rows_.push_back(std::move(row));
  }
  endInsertRows();
}

void TerminalListModel::UpdateRows(const std::vector<TerminalRowTexts>& updated) {
  for (const TerminalRowTexts& texts : updated) {
    const int number = RowOf(texts[0]);
    if (number < 0)
      continue;
    // Column 0 is the device IP and the lookup key, so only columns 1 and up are rewritten. The
    // check box is untouched.
    Row& row = At(number);
    for (size_t column = 1; column < texts.size(); ++column)
      row.texts[column] = FromU16(AnsiToWide(texts[column]));
    emit dataChanged(createIndex(number, 1), createIndex(number, kColumnCount - 1),
                     {Qt::DisplayRole});
  }
}

int TerminalListModel::RowOf(std::string_view deviceIp) const {
  const auto found = rowOf_.find(deviceIp);
  return found == rowOf_.end() ? -1 : found->second->number;
}

void TerminalListModel::SetAllChecked(bool checked) {
  // With no rows, no dataChanged is sent, since the range 0..-1 would be invalid.
  if (rows_.empty())
    return;
  for (const auto& row : rows_)
    row->checked = checked;
  const int lastRow = static_cast<int>(rows_.size()) - 1;
  // Only column 0's check role is signalled, and it covers every row, even rows that already held
  // the value.
  emit dataChanged(createIndex(0, 0), createIndex(lastRow, 0), {Qt::CheckStateRole});
}

std::vector<std::string> TerminalListModel::CheckedDeviceIps() const {
  std::vector<std::string> checked;
  for (const auto& row : rows_) {
    if (row->checked)
      checked.push_back(row->deviceIp);
  }
  return checked;
}

int TerminalListModel::rowCount(const QModelIndex& parent) const {
  // The table is flat, so any valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TerminalListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TerminalListModel::data(const QModelIndex& index, int role) const {
  // checkIndex rejects indexes that are out of range or belong to another model.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const Row& row = At(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return row.texts[static_cast<size_t>(index.column())];
    case Qt::CheckStateRole:
      if (index.column() == 0)
        return row.checked ? Qt::Checked : Qt::Unchecked;
      return {};
    default:
      return {};
  }
}

bool TerminalListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != 0 ||
      !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return false;
  // Only Qt::Checked ticks the box, so a partially checked value counts as unchecked. The call
  // still returns true when nothing changed, but it signals only on a change.
  const bool checked = value.toInt() == Qt::Checked;
  Row& row = At(index.row());
  if (row.checked != checked) {
    row.checked = checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
  }
  return true;
}

Qt::ItemFlags TerminalListModel::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only column 0 is checkable. No cell has ItemIsEditable, so no text can be edited in the view.
  if (index.column() == 0)
    flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant TerminalListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers and out-of-range sections fall back to the base class defaults.
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (role) {
    case Qt::DisplayRole:
      return FromUtf8(TerminalListColumns[section].title);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}
