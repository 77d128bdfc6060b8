// The terminal list's model: a tick's changes arrive as row inserts and
// removals by device IP (never a reset), check boxes stay with their terminal,
// and the texts, titles and flags are what the list shows.
#include "views/terminals/terminal_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ips = std::vector<std::string>;

// Every added row gets server text "s-<ip>" and the texts "v", "m" and "t" for its other columns,
// so column 1 tells rows apart.
RowChanges Added(const Ips& deviceIps) {
  RowChanges changes;
  for (const std::string& deviceIp : deviceIps)
    changes.added.push_back({deviceIp, "s-" + deviceIp, "v", "m", "t"});
  return changes;
}

RowChanges Removed(const Ips& deviceIps) {
  RowChanges changes;
  changes.removed = deviceIps;
  return changes;
}

// Display texts of one column, from the top row down.
QStringList Column(const TerminalListModel& model, int column) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row)
    texts << model.index(row, column).data().toString();
  return texts;
}

// The rows each signal covered, as {first, last}.
std::vector<std::pair<int, int>> Ranges(const QSignalSpy& spy) {
  // rowsInserted and rowsRemoved pass (parent, first, last), hence arguments 1 and 2.
  std::vector<std::pair<int, int>> ranges;
  for (const QList<QVariant>& signal : spy)
    ranges.emplace_back(signal.at(1).toInt(), signal.at(2).toInt());
  return ranges;
}

// Members are built in order, so the tester and the spies watch every signal from the model's
// first change onward.
class ListModelTest : public testing::Test {
 protected:
  TerminalListModel model;
  // Checks every signal against the rows the model then reports.
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
  QSignalSpy inserted{&model, &QAbstractItemModel::rowsInserted};
  QSignalSpy removed{&model, &QAbstractItemModel::rowsRemoved};
  QSignalSpy changed{&model, &QAbstractItemModel::dataChanged};
  QSignalSpy reset{&model, &QAbstractItemModel::modelReset};
  QSignalSpy layout{&model, &QAbstractItemModel::layoutChanged};
};

TEST_F(ListModelTest, UpdatedRowsTakeTheNewTextsInPlaceAndKeepTheirCheckBoxes) {
  model.Apply(Added({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  // Row 1's check box is set before its update to show that new texts leave it checked.
  model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole);
  changed.clear();
  RowChanges changes;
  changes.updated.push_back({"10.0.0.2", "new server", "v2", "m2", "t2"});
  changes.updated.push_back({"10.0.0.9", "no row", "", "", ""});  // none to update
  model.Apply(changes);
  EXPECT_EQ(Column(model, 0), (QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(Column(model, 1), (QStringList{"s-10.0.0.1", "new server", "s-10.0.0.3"}));
  EXPECT_EQ(Column(model, 4), (QStringList{"t", "t2", "t"}));
  EXPECT_EQ(model.CheckedDeviceIps(), (Ips{"10.0.0.2"}));
  // A single dataChanged covers row 1, columns 1 to 4. Column 0, the IP and check box, is left out
  // of it.
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0].at(0).toModelIndex(), model.index(1, 1));
  EXPECT_EQ(changed[0].at(1).toModelIndex(), model.index(1, 4));
  // The only insert is the initial three rows; the update adds none for the unknown IP.
  EXPECT_EQ(inserted.size(), 1);
  EXPECT_EQ(removed.size(), 0);
  EXPECT_EQ(reset.size(), 0);
}

TEST_F(ListModelTest, ATicksRowsAreAppendedAndRemovedByDeviceIpWithoutAReset) {
  model.Apply(Added({"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6"}));
  EXPECT_EQ(Ranges(inserted), (std::vector<std::pair<int, int>>{{0, 5}}));
  EXPECT_EQ(Column(model, 1), (QStringList{"s-10.0.0.1", "s-10.0.0.2", "s-10.0.0.3", "s-10.0.0.4",
                                           "s-10.0.0.5", "s-10.0.0.6"}));

  // Removals come in any order; neighbouring rows go together, bottom-most first.
  RowChanges changes = Removed({"10.0.0.2", "10.0.0.6", "10.0.0.5", "10.0.0.9"});
  changes.added = Added({"10.0.0.7", "10.0.0.3"}).added;  // .3 has its row already
  model.Apply(changes);
  // Before this, rows 0 to 5 hold .1 to .6. Removing .6 (row 5) and .5 (row 4) goes out as {4, 5},
  // and .2 (row 1) as {1, 1}. The bottom block goes first so row 1 keeps its index; the unknown .9
  // is skipped.
  EXPECT_EQ(Ranges(removed), (std::vector<std::pair<int, int>>{{4, 5}, {1, 1}}));
  // After the removals .1, .3 and .4 sit in rows 0 to 2. So .7 is appended as {3, 3}, and .3,
  // already present, adds nothing.
  EXPECT_EQ(Ranges(inserted), (std::vector<std::pair<int, int>>{{0, 5}, {3, 3}}));
  EXPECT_EQ(Column(model, 0), (QStringList{"10.0.0.1", "10.0.0.3", "10.0.0.4", "10.0.0.7"}));
  const Ips kept = {"10.0.0.1", "10.0.0.3", "10.0.0.4", "10.0.0.7"};
  for (int row = 0; row < model.rowCount(); ++row) {
    EXPECT_EQ(model.DeviceIp(row), kept[static_cast<size_t>(row)]);
    EXPECT_EQ(model.RowOf(kept[static_cast<size_t>(row)]), row);
  }
  EXPECT_EQ(model.RowOf("10.0.0.2"), -1);
  // RowOf matches the whole IP; a prefix of one finds no row.
  EXPECT_EQ(model.RowOf("10.0.0"), -1);

  // An empty change set emits nothing, which the unchanged list checked at 325 confirms.
  model.Apply(RowChanges{});
  model.Apply(Removed({"10.0.0.1", "10.0.0.3", "10.0.0.4", "10.0.0.7"}));
  EXPECT_EQ(model.rowCount(), 0);
  // The four remaining rows are neighbours, so they go in one {0, 3}.
  EXPECT_EQ(Ranges(removed), (std::vector<std::pair<int, int>>{{4, 5}, {1, 1}, {0, 3}}));
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(layout.count(), 0);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(ListModelTest, ACheckBoxStaysWithItsTerminalAndSaysWhenItChanges) {
  model.Apply(Added({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(model.CheckedDeviceIps(), Ips{});
  EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  ASSERT_TRUE(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(2, 0));
  EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(2, 0));
  EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::CheckStateRole});
  // Only column 0's check box can be set; setting it again says nothing.
  EXPECT_FALSE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
  EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("x"), Qt::EditRole));
  // Setting a check box to the state it already has still returns true, but emits no dataChanged.
  EXPECT_TRUE(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(changed.count(), 1);

  // Removing .1 moves .2 and .3 up to rows 0 and 1, and .4 lands in row 2. The check stays with .3
  // at its new row 1.
  model.Apply(Removed({"10.0.0.1"}));
  model.Apply(Added({"10.0.0.4"}));
  EXPECT_EQ(model.RowOf("10.0.0.3"), 1);
  EXPECT_TRUE(model.IsChecked(1));
  EXPECT_EQ(model.CheckedDeviceIps(), Ips{"10.0.0.3"});

  // One dataChanged covers column 0 of rows 0 to 2, including row 1, which was already checked.
  model.SetAllChecked(true);
  EXPECT_EQ(model.CheckedDeviceIps(), (Ips{"10.0.0.2", "10.0.0.3", "10.0.0.4"}));
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(1).at(0).toModelIndex(), model.index(0, 0));
  EXPECT_EQ(changed.at(1).at(1).toModelIndex(), model.index(2, 0));
  model.SetAllChecked(false);
  EXPECT_EQ(model.CheckedDeviceIps(), Ips{});
  EXPECT_EQ(reset.count(), 0);
}

TEST_F(ListModelTest, RowsShowTheTextsInTheSystemCodePageWithACheckBoxInColumnZeroOnly) {
  RowChanges changes;
  // GBK for the type: 门禁 (access control).
  changes.added.push_back(
      {"192.168.1.1", "10.0.0.5:9000", "V1.2", "00:11:22:33:44:55", "\xC3\xC5\xBD\xFB"});
  model.Apply(changes);
  const QStringList texts = {"192.168.1.1", "10.0.0.5:9000", "V1.2", "00:11:22:33:44:55",
                             QStringLiteral("门禁")};
  for (int column = 0; column < 5; ++column)
    EXPECT_EQ(model.index(0, column).data().toString(), texts[column]) << column;
  // Only column 0 can be checked, and no column is editable, which matches the EditRole refusal at
  // 342.
  EXPECT_EQ(model.flags(model.index(0, 0)),
            Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  EXPECT_EQ(model.flags(model.index(0, 1)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // Columns other than 0 give no check state at all, not Unchecked, so only column 0 shows a box.
  EXPECT_FALSE(model.index(0, 1).data(Qt::CheckStateRole).isValid());
}

}  // namespace
