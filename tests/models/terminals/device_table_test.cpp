// The device table and the refresh tick's changes to the list, with the
// clock given by the test.
#include "models/terminals/device_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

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

// The list as a view would hold it after applying the tick's changes: every
// removed device IP names exactly one row, and no added one has a row yet.
class ListMirror {
 public:
  void Apply(const RowChanges& changes) {
    for (const std::string& deviceIp : changes.removed) {
      const auto row = Find(deviceIp);
      ASSERT_NE(row, rows_.end()) << deviceIp;
      rows_.erase(row);
    }
    for (const TerminalRowTexts& texts : changes.updated) {
      const auto row = Find(texts[0]);
      ASSERT_NE(row, rows_.end()) << texts[0];
      *row = texts;
    }
    for (const TerminalRowTexts& texts : changes.added) {
      ASSERT_EQ(Find(texts[0]), rows_.end()) << texts[0];
      rows_.push_back(texts);
    }
  }
  std::vector<std::string> Column(size_t column) const {
    std::vector<std::string> texts;
    for (const TerminalRowTexts& row : rows_)
      texts.push_back(row[column]);
    return texts;
  }
  const std::vector<TerminalRowTexts>& Rows() const { return rows_; }

 private:
  std::vector<TerminalRowTexts>::iterator Find(const std::string& deviceIp) {
    return std::find_if(rows_.begin(), rows_.end(),
                        [&](const TerminalRowTexts& row) { return row[0] == deviceIp; });
  }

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

TEST(DeviceTable, AFullTableRefusesNewAddressesButStillReplacesItsOwn) {
  DeviceTable table(2);
  EXPECT_TRUE(table.Store(Record("10.0.0.1", 0)));
  EXPECT_TRUE(table.Store(Record("10.0.0.2", 1)));
  EXPECT_FALSE(table.Store(Record("10.0.0.3", 2)));
  EXPECT_TRUE(table.Store(Record("10.0.0.1", 3, "again")));
  const std::vector<DeviceInfo> records = table.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].deviceIp, "10.0.0.2");
  EXPECT_EQ(records[1].serverAddress, "again");
  EXPECT_FALSE(table.Find("10.0.0.3").has_value());
  // Once a record ages out, a new address has room again.
  (void)table.RefreshTick(1 + kDeviceAgeLimitMs);
  EXPECT_TRUE(table.Store(Record("10.0.0.3", 5000)));
  EXPECT_EQ(table.Size(), 2u);
}

TEST(DeviceTable, AddressesThatShareAPrefixGetARowEach) {
  DeviceTable table;
  ListMirror list;
  table.Store(Record("192.168.1.10", 100, "ten"));
  table.Store(Record("192.168.1.1", 100, "one"));
  list.Apply(table.RefreshTick(200));
  EXPECT_EQ(list.Column(0), (Ips{"192.168.1.10", "192.168.1.1"}));
  EXPECT_EQ(list.Column(1), (Ips{"ten", "one"}));

  // .1 falls silent: only its own row goes.
  table.Store(Record("192.168.1.10", 5000, "ten"));
  const RowChanges changes = table.RefreshTick(5100);
  EXPECT_EQ(changes.removed, (Ips{"192.168.1.1"}));
  EXPECT_TRUE(changes.added.empty());
  list.Apply(changes);
  EXPECT_EQ(list.Column(0), (Ips{"192.168.1.10"}));
  EXPECT_EQ(table.Find("192.168.1.1"), std::nullopt);
}

// A terminal whose server was changed without a reboot announces the new one
// at once: its row shows it on the next tick, not only once it fell silent.
TEST(DeviceTable, ARowShowsTheTextsOfTheLatestAnnouncement) {
  DeviceTable table;
  ListMirror list;
  table.Store(Record("10.0.0.7", 0, "old server"));
  table.Store(Record("10.0.0.8", 0, "eight"));
  list.Apply(table.RefreshTick(10));
  table.Store(Record("10.0.0.7", 3000, "new server"));
  RowChanges changes = table.RefreshTick(4000);
  EXPECT_TRUE(changes.added.empty());
  EXPECT_TRUE(changes.removed.empty());
  ASSERT_EQ(changes.updated.size(), 1u);
  EXPECT_EQ(changes.updated[0],
            (TerminalRowTexts{"10.0.0.7", "new server", "v-10.0.0.7", "m-10.0.0.7", "t"}));
  list.Apply(changes);
  // The row keeps its place though the record moved to the end of the table.
  EXPECT_EQ(list.Column(0), (Ips{"10.0.0.7", "10.0.0.8"}));
  EXPECT_EQ(list.Column(1), (Ips{"new server", "eight"}));
  // Told once: the same texts again change nothing.
  table.Store(Record("10.0.0.7", 4500, "new server"));
  table.Store(Record("10.0.0.8", 4500, "eight"));
  EXPECT_TRUE(table.RefreshTick(4600).Empty());
  // Changed and changed back between two ticks: the row gets the latest.
  table.Store(Record("10.0.0.7", 4700, "other"));
  table.Store(Record("10.0.0.7", 4800, "new server"));
  changes = table.RefreshTick(4900);
  ASSERT_EQ(changes.updated.size(), 1u);
  EXPECT_EQ(changes.updated[0][1], "new server");
  // A record not yet shown is added with its latest texts, never updated.
  table.Store(Record("10.0.0.9", 5000, "first"));
  table.Store(Record("10.0.0.9", 5001, "second"));
  changes = table.RefreshTick(5002);
  EXPECT_TRUE(changes.updated.empty());
  ASSERT_EQ(changes.added.size(), 1u);
  EXPECT_EQ(changes.added[0][1], "second");
}

TEST(DeviceTable, AnUpdateOfARowThatAgesOutInTheSameTickIsARemoval) {
  DeviceTable table;
  ListMirror list;
  table.Store(Record("10.0.0.7", 0, "old"));
  list.Apply(table.RefreshTick(10));
  table.Store(Record("10.0.0.7", 100, "new"));
  const RowChanges changes = table.RefreshTick(5100);
  EXPECT_EQ(changes.removed, (Ips{"10.0.0.7"}));
  EXPECT_TRUE(changes.updated.empty());
}

struct AgeCase {
  uint32_t arrival;
  uint32_t now;
  bool stays;
};

class DeviceAgeTest : public testing::TestWithParam<AgeCase> {};

TEST_P(DeviceAgeTest, UnderFiveSecondsStaysFiveSecondsOrMoreGoes) {
  DeviceTable table;
  ListMirror list;
  table.Store(Record("10.0.0.1", GetParam().arrival));
  list.Apply(table.RefreshTick(GetParam().arrival));
  ASSERT_EQ(list.Rows().size(), 1u);
  list.Apply(table.RefreshTick(GetParam().now));
  EXPECT_EQ(list.Rows().size(), GetParam().stays ? 1u : 0u);
  EXPECT_EQ(table.Size(), GetParam().stays ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Ages, DeviceAgeTest,
                         testing::Values(AgeCase{1000, 1000, true}, AgeCase{1000, 5999, true},
                                         AgeCase{1000, 6000, false}, AgeCase{1000, 60000, false},
                                         // The tick counter wraps at 32 bits.
                                         AgeCase{0xFFFFF000u, 0x00000387u, true},
                                         AgeCase{0xFFFFF000u, 0x00000388u, false}));

TEST(DeviceTable, ARecordStoredJustAfterTheTickReadItsClockIsNew) {
  // The listener stamped the announcement a millisecond after the tick's now.
  DeviceTable table;
  ListMirror list;
  table.Store(Record("10.0.0.1", 1001));
  list.Apply(table.RefreshTick(1000));
  EXPECT_EQ(list.Rows().size(), 1u);
  list.Apply(table.RefreshTick(6000));
  EXPECT_EQ(list.Rows().size(), 1u);
  list.Apply(table.RefreshTick(6001));
  EXPECT_EQ(list.Rows().size(), 0u);
}

TEST(DeviceTable, ARecordThatAgedBeforeItsFirstTickNeverShows) {
  DeviceTable table;
  table.Store(Record("10.0.0.1", 0));
  const RowChanges changes = table.RefreshTick(5000);
  EXPECT_TRUE(changes.Empty());
  EXPECT_EQ(table.Size(), 0u);
}

TEST(DeviceTable, ATickNamesTheRowsToRemoveAndTheRowsToAppendByDeviceIp) {
  DeviceTable table;
  for (int i = 0; i < 6; ++i)
    table.Store(Record("10.0.0." + std::to_string(i), i % 3 == 0 ? 0 : 3000));
  RowChanges changes = table.RefreshTick(3000);
  EXPECT_TRUE(changes.removed.empty());
  ASSERT_EQ(changes.added.size(), 6u);
  EXPECT_EQ(changes.added[3], (TerminalRowTexts{"10.0.0.3", "s", "v-10.0.0.3", "m-10.0.0.3", "t"}));
  // .0 and .3 age; .4 is heard again (it keeps its row, no change); a new
  // terminal joins in the same tick.
  table.Store(Record("10.0.0.4", 4000, "moved"));
  table.Store(Record("10.0.0.9", 5000));
  changes = table.RefreshTick(5000);
  EXPECT_EQ(changes.removed, (Ips{"10.0.0.0", "10.0.0.3"}));
  ASSERT_EQ(changes.added.size(), 1u);
  EXPECT_EQ(changes.added[0][0], "10.0.0.9");
  EXPECT_TRUE(table.RefreshTick(5000).Empty());
  EXPECT_EQ(table.Size(), 5u);
}

// The page's rules done the plain way: a list of records and a list of rows,
// a linear search for every lookup.
class PlainTable {
 public:
  void Store(const DeviceInfo& info) {
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&](const DeviceInfo& r) { return r.deviceIp == info.deviceIp; }),
                   records_.end());
    records_.push_back(info);
  }
  void Tick(uint32_t now) {
    for (size_t i = 0; i < records_.size();) {
      const DeviceInfo& record = records_[i];
      auto row = std::find_if(rows_.begin(), rows_.end(),
                              [&](const TerminalRowTexts& r) { return r[0] == record.deviceIp; });
      const TerminalRowTexts texts = {record.deviceIp, record.serverAddress, record.version,
                                      record.mac, record.type};
      if (row == rows_.end()) {
        rows_.push_back(texts);
        row = rows_.end() - 1;
      } else {
        *row = texts;  // a row shows its terminal's latest announcement
      }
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

TEST(DeviceTable, TicksGiveTheSameListAsThePlainRules) {
  std::mt19937 random(8);
  DeviceTable table;
  ListMirror list;
  PlainTable plain;
  uint32_t now = 0xFFFF0000u;  // across the wrap
  for (int step = 0; step < 3000; ++step) {
    now += random() % 400;
    if (random() % 4 == 0) {
      list.Apply(table.RefreshTick(now));
      plain.Tick(now);
      ASSERT_EQ(list.Rows(), plain.Rows()) << "step " << step;
      ASSERT_EQ(table.Records(), plain.Records()) << "step " << step;
      ASSERT_FALSE(HasFailure());
    } else {
      const DeviceInfo info =
          Record("10.0." + std::to_string(random() % 3) + "." + std::to_string(random() % 12), now,
                 "server " + std::to_string(step));
      table.Store(info);
      plain.Store(info);
    }
  }
}

}  // namespace
