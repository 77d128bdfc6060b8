// The device table, the list's rows and the refresh tick, with the clock
// given by the test.
#include "pages/terminals/device_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a record whose version, MAC and announcement text all come from the address, so rows of
// different devices never share texts. The server defaults to "s".
DeviceInfo Record(const std::string& ip, uint32_t arrival, const std::string& server = "s") {
  DeviceInfo info;
  info.deviceIp = ip;
  info.arrivalTime = arrival;
  info.serverAddress = server;
  info.version = "v-" + ip;
  info.mac = "m-" + ip;
  info.type = "t";
  info.announcementText = "text of " + ip;
  return info;
}

// The list as a view would hold it after applying the tick's changes.
class ListMirror {
 public:
  // Removes each (first, count) range in the order given without shifting later indexes, then
  // appends at the bottom, so ranges must arrive bottom-most first. For {{3,1},{0,1}} on six rows,
  // row 3 goes first, then row 0, leaving four.
  void Apply(const RowChanges& changes) {
    for (const auto& [first, count] : changes.removed) {
      // A range reaching past the current end fails the test and returns from Apply with the
      // appends undone.
      ASSERT_LE(first + count, static_cast<int>(rows_.size()));
      rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    }
    for (const TerminalRowTexts& texts : changes.appended)
      rows_.push_back(texts);
  }
  // Gives one column's texts from top to bottom. Column 0 is the device address and column 1 the
  // server, as PlainTable builds its rows.
  std::vector<std::string> Column(size_t column) const {
    std::vector<std::string> texts;
    for (const TerminalRowTexts& row : rows_)
      texts.push_back(row[column]);
    return texts;
  }
  const std::vector<TerminalRowTexts>& Rows() const { return rows_; }

 private:
  std::vector<TerminalRowTexts> rows_;
};

using Ips = std::vector<std::string>;

TEST(DeviceTable, StoringAgainReplacesTheRecordAndMovesItToTheEnd) {
  DeviceTable table;
  table.Store(Record("10.0.0.1", 0, "first"));
  table.Store(Record("10.0.0.2", 1));
  table.Store(Record("10.0.0.1", 2, "second"));
  const std::vector<DeviceInfo> records = table.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].deviceIp, "10.0.0.2");
  EXPECT_EQ(records[1].deviceIp, "10.0.0.1");
  EXPECT_EQ(records[1].serverAddress, "second");
  EXPECT_EQ(table.Find("10.0.0.1")->arrivalTime, 2u);
  EXPECT_FALSE(table.Find("10.0.0.3").has_value());
}

TEST(DeviceTable, AddressesThatShareAPrefixGetARowEach) {
  DeviceTable table;
  TerminalRows rows;
  ListMirror list;
  table.Store(Record("192.168.1.10", 100, "ten"));
  table.Store(Record("192.168.1.1", 100, "one"));
  list.Apply(table.RefreshTick(rows, 200));
  EXPECT_EQ(list.Column(0), (Ips{"192.168.1.10", "192.168.1.1"}));
  EXPECT_EQ(list.Column(1), (Ips{"ten", "one"}));
  EXPECT_EQ(rows.Find("192.168.1.1"), 1);
  EXPECT_EQ(rows.Find("192.168.1.10"), 0);
  EXPECT_EQ(rows.Find("192.168.1"), -1);

  // .1 falls silent: only its own row goes.
  table.Store(Record("192.168.1.10", 5000, "ten"));
  // At 5100 the .10 record, heard at 5000, is 100 old. The .1 record, heard at 100, is 5000 old
  // and reaches the limit, so its row and its record both go.
  list.Apply(table.RefreshTick(rows, 5100));
  EXPECT_EQ(list.Column(0), (Ips{"192.168.1.10"}));
  EXPECT_EQ(rows.Find("192.168.1.10"), 0);
  EXPECT_EQ(rows.Find("192.168.1.1"), -1);
  EXPECT_EQ(table.Find("192.168.1.1"), std::nullopt);
}

// Storing an address again updates its record but not its row. At 4000 and 7000 the record is 1000
// and 4000 old, so the row made at 10 keeps the first server text.
TEST(DeviceTable, ARowKeepsTheTextsOfTheAnnouncementThatCreatedIt) {
  DeviceTable table;
  TerminalRows rows;
  ListMirror list;
  table.Store(Record("10.0.0.7", 0, "old server"));
  list.Apply(table.RefreshTick(rows, 10));
  table.Store(Record("10.0.0.7", 3000, "new server"));
  list.Apply(table.RefreshTick(rows, 4000));
  list.Apply(table.RefreshTick(rows, 7000));
  EXPECT_EQ(list.Column(1), (Ips{"old server"}));
  EXPECT_EQ(table.Find("10.0.0.7")->serverAddress, "new server");
  // Once aged out and heard again, the row shows the new value.
  list.Apply(table.RefreshTick(rows, 8000));
  // The tick at 8000 is 5000 after the store at 3000, the first tick at which the age reaches the
  // limit.
  EXPECT_TRUE(list.Rows().empty());
  table.Store(Record("10.0.0.7", 9000, "new server"));
  list.Apply(table.RefreshTick(rows, 9000));
  EXPECT_EQ(list.Column(1), (Ips{"new server"}));
}

// The field stays tells whether a record stored at arrival still has its row after a tick at now.
struct AgeCase {
  uint32_t arrival;
  uint32_t now;
  bool stays;
};

class DeviceAgeTest : public testing::TestWithParam<AgeCase> {};

TEST_P(DeviceAgeTest, UnderFiveSecondsStaysFiveSecondsOrMoreGoes) {
  DeviceTable table;
  TerminalRows rows;
  ListMirror list;
  table.Store(Record("10.0.0.1", GetParam().arrival));
  // The first tick at the arrival time sees age 0, so the row exists before the tick under test.
  list.Apply(table.RefreshTick(rows, GetParam().arrival));
  ASSERT_EQ(list.Rows().size(), 1u);
  list.Apply(table.RefreshTick(rows, GetParam().now));
  EXPECT_EQ(list.Rows().size(), GetParam().stays ? 1u : 0u);
  EXPECT_EQ(table.Size(), GetParam().stays ? 1u : 0u);
  EXPECT_EQ(rows.Count(), GetParam().stays ? 1 : 0);
}

// These cases put the limit at 5000: 5999 − 1000 = 4999 stays and 6000 − 1000 = 5000 goes. Across
// the wrap, 0x387 − 0xFFFFF000 modulo 2^32 is 4096 + 903 = 4999, while 0x388 gives 5000.
INSTANTIATE_TEST_SUITE_P(Ages, DeviceAgeTest,
                         testing::Values(AgeCase{1000, 1000, true}, AgeCase{1000, 5999, true},
                                         AgeCase{1000, 6000, false}, AgeCase{1000, 60000, false},
                                         // The tick counter wraps at 32 bits.
                                         AgeCase{0xFFFFF000u, 0x00000387u, true},
                                         AgeCase{0xFFFFF000u, 0x00000388u, false}));

// The record is already 5000 old at its first tick. It is dropped without a row being appended and
// removed, so the tick reports no change.
TEST(DeviceTable, ARecordThatAgedBeforeItsFirstTickNeverShows) {
  DeviceTable table;
  TerminalRows rows;
  table.Store(Record("10.0.0.1", 0));
  const RowChanges changes = table.RefreshTick(rows, 5000);
  EXPECT_TRUE(changes.Empty());
  EXPECT_EQ(table.Size(), 0u);
}

// Addresses .0 and .3 are stored at 0 and the other four at 3000. The tick at 3000 gives all six
// rows in store order, the oldest 3000 old.
TEST(DeviceTable, RemovalsComeAsRangesBottomMostFirst) {
  DeviceTable table;
  TerminalRows rows;
  for (int i = 0; i < 6; ++i)
    table.Store(Record("10.0.0." + std::to_string(i), i % 3 == 0 ? 0 : 3000));
  table.RefreshTick(rows, 3000);
  // Rows 0 and 3 age; a later record joins in the same tick.
  table.Store(Record("10.0.0.9", 5000));
  // At 5000 rows 0 and 3 reach the limit and leave as one-row ranges, row 3 first so row 0 keeps
  // its index. Adding .9 gives 6 − 2 + 1 = 5 rows.
  const RowChanges changes = table.RefreshTick(rows, 5000);
  EXPECT_EQ(changes.removed, (std::vector<std::pair<int, int>>{{3, 1}, {0, 1}}));
  ASSERT_EQ(changes.appended.size(), 1u);
  EXPECT_EQ(changes.appended[0][0], "10.0.0.9");
  // After the removals shift rows up, the address index still gives each row its own position.
  for (int row = 0; row < rows.Count(); ++row)
    EXPECT_EQ(rows.Find(rows.DeviceIp(row)), row);
  EXPECT_EQ(rows.Count(), 5);
}

// The page's rules done the plain way: a list of records and a list of rows,
// a linear search for every lookup.
class PlainTable {
 public:
  // Follows the same rule as Store: any record with this address is dropped and the new one goes
  // last.
  void Store(const DeviceInfo& info) {
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&](const DeviceInfo& r) { return r.deviceIp == info.deviceIp; }),
                   records_.end());
    records_.push_back(info);
  }
  // Walks the records in order and gives each one without a row a new bottom row with its current
  // texts. It then drops aged records together with their rows. i advances only when a record
  // stays, because erasing moves the next record into slot i.
  void Tick(uint32_t now) {
    for (size_t i = 0; i < records_.size();) {
      const DeviceInfo& record = records_[i];
      auto row = std::find_if(rows_.begin(), rows_.end(),
                              [&](const TerminalRowTexts& r) { return r[0] == record.deviceIp; });
      // The row is added before the age check, so a record that ages before its first tick adds
      // and removes its row in one pass and leaves nothing.
      if (row == rows_.end()) {
        rows_.push_back(
            {record.deviceIp, record.serverAddress, record.version, record.mac, record.type});
        row = rows_.end() - 1;
      }
      // The unsigned difference wraps modulo 2^32, so a tick after the counter wraps still gives
      // the elapsed time.
      if (static_cast<uint32_t>(now - record.arrivalTime) < kDeviceAgeLimitMs) {
        ++i;
        continue;
      }
      rows_.erase(row);
      records_.erase(records_.begin() + static_cast<long>(i));
    }
  }
  const std::vector<TerminalRowTexts>& Rows() const { return rows_; }
  const std::vector<DeviceInfo>& Records() const { return records_; }

 private:
  std::vector<DeviceInfo> records_;
  std::vector<TerminalRowTexts> rows_;
};

// Random stores and ticks, with a fixed seed so a failure repeats, must give the same list and
// records as PlainTable after every tick.
TEST(DeviceTable, TicksGiveTheSameListAsThePlainRules) {
  std::mt19937 random(8);
  DeviceTable table;
  TerminalRows rows;
  ListMirror list;
  PlainTable plain;
  // Each step adds 0 to 399, so the counter passes 0xFFFFFFFF after about 330 steps, well within
  // the 3000.
  uint32_t now = 0xFFFF0000u;  // across the wrap
  for (int step = 0; step < 3000; ++step) {
    now += random() % 400;
    // One step in four is a tick. The others store one of 3 × 12 = 36 addresses, so addresses
    // recur, and the server text names the step so a replacing record differs from the one it
    // replaces.
    if (random() % 4 == 0) {
      list.Apply(table.RefreshTick(rows, now));
      plain.Tick(now);
      ASSERT_EQ(list.Rows(), plain.Rows()) << "step " << step;
      ASSERT_EQ(table.Records(), plain.Records()) << "step " << step;
    } else {
      const DeviceInfo info =
          Record("10.0." + std::to_string(random() % 3) + "." + std::to_string(random() % 12), now,
                 "server " + std::to_string(step));
      table.Store(info);
      plain.Store(info);
    }
  }
  for (int row = 0; row < rows.Count(); ++row)
    EXPECT_EQ(rows.Find(rows.DeviceIp(row)), row);
}

}  // namespace
