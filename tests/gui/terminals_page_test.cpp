// The LAN terminals page at work on the offscreen platform: the status line,
// rows from real announcements, row clicks, the selection actions, Enter,
// auto-copy, the bulk button, and the whole window against simulated terminals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <memory>

#include "app/COVConfigToolDlg.h"
#include "app/log_pane.h"
#include "app/qt_executor.h"
#include "common/loopback.h"
#include "common/pane_recorder.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "fake_dialogs.h"
#include "models/terminals/terminals_page_model.h"
#include "session/device_session.h"
#include "views/common/view_support.h"
#include "views/terminals/DlgDeviceInfo.h"
#include "views/terminals/terminal_list_model.h"
#include "widget_helpers.h"

namespace {

using namespace std::chrono_literals;
using namespace terminals_page;
using ovtest::UdpSender;

using ovtest::Click;
using ovtest::Control;

// Waits for a condition while the page's posted work and timers run.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s) {
  // Runs pending Qt events before every check, so queued callbacks and timers get delivered while
  // WaitUntil polls; without this the condition could never change on this thread.
  return ovtest::WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return condition();
      },
      deadline);
}

QString Cell(const QTableView& list, int row, int column) {
  // An index past the last row is invalid, so its data converts to an empty string rather than
  // failing.
  return list.model()->index(row, column).data().toString();
}

QStringList Column(const QTableView& list, int column) {
  // Rows are collected top to bottom, so comparing with a QStringList checks both the texts and
  // their order.
  QStringList texts;
  for (int row = 0; row < list.model()->rowCount(); ++row)
    texts << Cell(list, row, column);
  return texts;
}

QList<int> CheckStates(const QTableView& list) {
  QList<int> states;
  for (int row = 0; row < list.model()->rowCount(); ++row)
    states << list.model()->index(row, 0).data(Qt::CheckStateRole).toInt();
  return states;
}

// A user's click on the check box of a row, where the style draws it.
void ClickCheckBox(QTableView& list, int row) {
  // Builds the option a delegate would paint the cell with, so subElementRect returns the
  // indicator where it is drawn; the cell's centre would land on the text instead.
  QStyleOptionViewItem option;
  option.initFrom(list.viewport());
  option.rect = list.visualRect(list.model()->index(row, 0));
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = Cell(list, row, 0);
  option.widget = &list;
  const QRect box =
      list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
  // The press goes to the viewport at view coordinates, so the view also treats it as a click on
  // that row.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
}

// Rows the refresh tick did not make, for the bulk run: device IPs that
// name a port reach simulated terminals on free ports.
void AddRows(DlgDeviceInfo& page, const std::vector<std::string>& deviceIps) {
  // Each row carries only its device IP; the other four columns stay empty and no record exists in
  // the table for it.
  RowChanges changes;
  for (const std::string& deviceIp : deviceIps)
    changes.added.push_back({deviceIp, "", "", "", ""});
  page.ListModel()->Apply(changes);
}

// A page attached to a session of its own, with the clock in the test's hand.
class AttachedPage : public testing::Test {
 protected:
  // Port 0 lets the system pick a free UDP port. The clock callback returns `now`, so time only
  // moves when a test adds to it.
  explicit AttachedPage(LayoutLanguage layout = LayoutLanguage::English, uint16_t port = 0)
      : page(layout) {
    // Hooks are set before Attach so everything the session logs reaches the recorder.
    session.SetHooks(pane.Hooks());
    // A real size gives rows on-screen geometry, which visualRect-based clicks need.
    page.resize(900, 700);
    page.Attach(
        session, executor, port, [this](const QString& text) { address = text; },
        [this] { return now.load(); });
  }
  // `page` is declared last, so it is destroyed first; Shutdown runs while the session and
  // executor it uses still exist.
  ~AttachedPage() override { page.Shutdown(); }

  // Sends an announcement from host and waits until the page has stored it.
  void Announce(const std::string& host, const std::string& text) {
    UdpSender sender(host);
    // Only printed when the wait fails.
    const uint64_t before = page.Model()->Table().Size();
    ASSERT_TRUE(sender.SendTo(page.Listening().port, text));
    // Waits on the stored record, not on the list: rows change only at RefreshTick. This wait does
    // not process events.
    ASSERT_TRUE(ovtest::WaitUntil([&] {
      const auto record = page.Model()->Table().Find(host);
      return record && record->announcementText == text;
    })) << before;
  }

  // Declaration order matters: the executor needs its context, the session the executor, and the
  // page all of them.
  QObject context;
  QtExecutor executor{&context};
  ovtest::PaneRecorder pane;
  DeviceSession session{executor};
  // Milliseconds on the page's clock; for example, +3000 then +2000 makes a row heard at the start
  // five seconds old.
  std::atomic<uint32_t> now{100000};
  QString address;
  // Collects the message boxes the page would show; tests read `messages`.
  ovtest::FakeDialogs dialogs;
  DlgDeviceInfo page;
};

TEST_F(AttachedPage, TheStatusLineSaysOnWhichPortItListens) {
  ASSERT_TRUE(page.Listening().listening);
  EXPECT_NE(page.Listening().port, 0);
  // The text carries the actually bound port, which is non-zero even though 0 was requested.
  EXPECT_EQ(page.StatusLine()->text(),
            QStringLiteral("listening on UDP port %1").arg(page.Listening().port));
  // The progress bar stays hidden while no run has started.
  EXPECT_FALSE(page.RunProgress()->isVisibleTo(&page));
}

TEST(TerminalsPageStatus, ABindFailureIsShownWithItsReasonInTheLayoutsLanguage) {
  // Keeps a UDP port bound so the page's bind on it fails.
  ovtest::UdpPortHolder taken;
  QObject context;
  QtExecutor executor(&context);
  DeviceSession session(executor);
  for (auto [layout, expected] :
       {std::pair{LayoutLanguage::English, QStringLiteral("cannot listen on UDP port %1: "
                                                          "address already in use")},
        std::pair{LayoutLanguage::SimplifiedChinese,
                  QStringLiteral("无法监听UDP端口 %1：address already in use")}}) {
    DlgDeviceInfo page(layout);
    page.Attach(session, executor, static_cast<uint16_t>(taken.Port()), {});
    EXPECT_FALSE(page.Listening().listening);
    // Only the frame is translated; the system's reason stays as it is in both layouts.
    EXPECT_EQ(page.StatusLine()->text(), expected.arg(taken.Port()));
  }
}

TEST_F(AttachedPage, RowsShowTheLatestAnnouncementsTextsAndGoAfterFiveSeconds) {
  Announce("127.8.8.1", R"({"host":"tcp://10.0.0.5:9000","version":"V1","mac":"M1","type":"T"})");
  Announce("127.8.8.10", "hello");
  page.RefreshTick();
  QTableView& list = *page.TerminalList();
  EXPECT_EQ(Column(list, 0), (QStringList{"127.8.8.1", "127.8.8.10"}));
  EXPECT_EQ(Column(list, 1), (QStringList{"10.0.0.5:9000", ""}));
  EXPECT_EQ(Column(list, 2), (QStringList{"V1", ""}));
  EXPECT_EQ(Column(list, 3), (QStringList{"M1", ""}));
  EXPECT_EQ(Column(list, 4), (QStringList{"T", ""}));

  // Ticks row 0 through the model, bypassing the mouse.
  list.model()->setData(list.model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
  now += 3000;
  // A terminal given another server without a reboot announces it at once.
  Announce("127.8.8.1", R"({"host":"tcp://10.9.9.9:1","version":"V2"})");
  page.RefreshTick();
  EXPECT_EQ(Column(list, 0), (QStringList{"127.8.8.1", "127.8.8.10"}));
  EXPECT_EQ(Column(list, 1), (QStringList{"10.9.9.9:1", ""}));
  EXPECT_EQ(Column(list, 2), (QStringList{"V2", ""}));
  // The row shows only the latest announcement, so the MAC missing from it empties the column;
  // nothing is merged from the earlier one.
  EXPECT_EQ(Column(list, 3), (QStringList{"", ""}));
  // An update keeps the row's check state.
  EXPECT_EQ(CheckStates(list), (QList<int>{Qt::Checked, Qt::Unchecked}));
  // Now at 105000: .10 was heard at 100000, so an age of exactly 5000 ms already removes a row.
  now += 2000;  // .10 is five seconds old, .1 two
  page.RefreshTick();
  EXPECT_EQ(Column(list, 0), (QStringList{"127.8.8.1"}));
  // Now at 108000: .1, last heard at 103000, reaches 5000 ms and leaves too.
  now += 3000;
  page.RefreshTick();
  EXPECT_EQ(list.model()->rowCount(), 0);
  // Heard again, the row shows what the terminal says now.
  Announce("127.8.8.1", R"({"host":"tcp://10.9.9.9:1","version":"V2"})");
  page.RefreshTick();
  EXPECT_EQ(Column(list, 1), (QStringList{"10.9.9.9:1"}));
}

TEST_F(AttachedPage, ClickingARowFillsTheAddressBoxAndLogsTheAnnouncementWithoutConnecting) {
  page.show();
  Announce("127.8.8.2", R"({"version":"V1"})");
  Announce("127.8.8.3", R"({"version":"V3"})");
  page.RefreshTick();
  QTableView& list = *page.TerminalList();
  ASSERT_EQ(list.model()->rowCount(), 2);
  // Any column of the row counts; this is column 2 of row 1.
  const QRect cell = list.visualRect(list.model()->index(1, 2));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  // The address is the row's device IP with port 13202 appended.
  EXPECT_EQ(address, QStringLiteral("127.8.8.3:13202"));
  // The log line arrives through posted work, hence the wait.
  ASSERT_TRUE(Eventually([&] { return !pane.Units().empty(); }));
  EXPECT_EQ(pane.Text(), R"({"version":"V3"})");
  // Clicking only fills the address; the session never connects.
  EXPECT_FALSE(session.HasConnection());
  // A click below the last row hits none: nothing happens.
  address.clear();
  // Near the bottom of a 700-pixel page, well below two rows, so the click hits no index.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, list.viewport()->height() - 5));
  EXPECT_TRUE(address.isEmpty());
}

// Rows and records go their own ways: a terminal heard again moves to the end
// of the table but keeps its row, and rows above others leave. A click and a
// tick still reach the terminal the row shows.
TEST_F(AttachedPage, ARowClickAndATickFollowTheRowsTerminalAsOtherRowsComeAndGo) {
  page.show();
  for (const char* host : {"127.8.8.11", "127.8.8.12", "127.8.8.13"})
    Announce(host, std::string(R"({"version":"first )") + host + "\"}");
  page.RefreshTick();
  QTableView& list = *page.TerminalList();
  // The check-box click also fills the address, like any row click.
  ClickCheckBox(list, 2);  // a click on the row as well
  EXPECT_EQ(address, QStringLiteral("127.8.8.13:13202"));
  address.clear();
  // Now at 103000: .13 and .12 are heard again, while .11 keeps its time of 100000.
  now += 3000;
  Announce("127.8.8.13", R"({"version":"again"})");
  Announce("127.8.8.12", R"({"version":"again"})");
  page.RefreshTick();  // nothing ages yet; the table's order is now .11 .13 .12
  // Rows keep their places even though the table's order changed.
  EXPECT_EQ(Column(list, 0), (QStringList{"127.8.8.11", "127.8.8.12", "127.8.8.13"}));
  // At 105000 only .11 has aged out; the new .14 is appended below the kept rows.
  now += 2000;  // .11 is five seconds old
  Announce("127.8.8.14", "{}");
  page.RefreshTick();
  ASSERT_EQ(Column(list, 0), (QStringList{"127.8.8.12", "127.8.8.13", "127.8.8.14"}));
  EXPECT_EQ(Column(list, 2), (QStringList{"again", "again", ""}));
  // The tick stays with .13, which is now row 1.
  EXPECT_EQ(CheckStates(list), (QList<int>{Qt::Unchecked, Qt::Checked, Qt::Unchecked}));
  EXPECT_EQ(page.ListModel()->CheckedDeviceIps(), (std::vector<std::string>{"127.8.8.13"}));

  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.model()->index(1, 3)).center());
  EXPECT_EQ(address, QStringLiteral("127.8.8.13:13202"));
  // Each click logs the record's current text: the first click logged the first announcement and
  // this one logs the newer one.
  const std::string logged = R"({"version":"first 127.8.8.13"}{"version":"again"})";
  ASSERT_TRUE(Eventually([&] { return pane.Text().size() >= logged.size(); }));
  EXPECT_EQ(pane.Text(), logged);
  // Row 2 is .14, which no earlier row occupied.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.model()->index(2, 0)).center());
  EXPECT_EQ(address, QStringLiteral("127.8.8.14:13202"));
}

TEST_F(AttachedPage, SelectAllAndUnselectAllSetEveryCheckBoxAndHighlightEveryRow) {
  page.show();
  for (const char* host : {"127.8.8.4", "127.8.8.5", "127.8.8.6"})
    Announce(host, "{}");
  page.RefreshTick();
  QTableView& list = *page.TerminalList();
  ClickCheckBox(list, 1);
  EXPECT_EQ(CheckStates(list), (QList<int>{Qt::Unchecked, Qt::Checked, Qt::Unchecked}));
  Click(Control<QRadioButton>(page, IDC_SELECT_ALL));
  EXPECT_EQ(CheckStates(list), (QList<int>{Qt::Checked, Qt::Checked, Qt::Checked}));
  // Selecting all also highlights every row.
  EXPECT_EQ(list.selectionModel()->selectedRows().size(), 3);
  // The selection is cleared so the next check shows that unselecting all highlights every row
  // again.
  list.clearSelection();
  Click(Control<QRadioButton>(page, IDC_UNSELECT_ALL));
  EXPECT_EQ(CheckStates(list), (QList<int>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
  EXPECT_EQ(list.selectionModel()->selectedRows().size(), 3);
}

TEST_F(AttachedPage, EnterOnlyMovesTheFocusToTheBulkButton) {
  page.show();
  // The offscreen platform gives focus only to widgets of the active window.
  QApplication::setActiveWindow(&page);
  auto& ip = Control<QLineEdit>(page, IDC_SERVER_IP);
  ip.setFocus();
  QTest::keyClick(&ip, Qt::Key_Return);
  EXPECT_TRUE(Control<QPushButton>(page, IDC_SAVE_TO_SELECTED).hasFocus());
  // Pressed on the button itself, Enter still presses nothing: no refusal shows.
  QTest::keyClick(&Control<QPushButton>(page, IDC_SAVE_TO_SELECTED), Qt::Key_Enter);
  QTest::keyClick(page.TerminalList(), Qt::Key_Return);
  EXPECT_TRUE(dialogs.messages.empty());
  // No bulk request was made; the sequence counter is still at its start.
  EXPECT_EQ(page.Model()->NextBulkSeq(), 0);
}

TEST_F(AttachedPage, AutoCopyPutsTheSerialNumberBetweenPrefixAndSuffixOnTheClipboard) {
  TerminalsPageState state;
  state.clipboardPrefix = "<";
  state.clipboardSuffix = ">";
  // Prefix and suffix come from the page state, set before auto-copy is on.
  page.WriteState(state);
  // A sentinel, so the next check can show the clipboard was not written.
  QApplication::clipboard()->setText(QStringLiteral("untouched"));
  Announce("127.8.8.7", R"({"uuid":"abc"})");
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));

  // Auto-copy is off until this click.
  Click(Control<QCheckBox>(page, IDC_AUTO_COPY_SN));
  Announce("127.8.8.7", R"({"uuid":"abcd1234ef567890ab12"})");
  EXPECT_TRUE(Eventually([] {
    // The 20-character uuid "abcd1234ef567890ab12" gives its last 16 characters,
    // "1234ef567890ab12", upper-cased and wrapped as "<1234EF567890AB12>" with a trailing newline.
    return QApplication::clipboard()->text() == QStringLiteral("<1234EF567890AB12>\n");
  })) << QApplication::clipboard()->text().toStdString();
  Announce("127.8.8.8", R"({"mac":"m"})");
  // An announcement without a uuid still copies, with an empty serial between prefix and suffix.
  EXPECT_TRUE(Eventually([] { return QApplication::clipboard()->text() == "<>\n"; }));
}

TEST_F(AttachedPage, TheBulkButtonShowsRefusalsAndTheRunsProgress) {
  auto& port = Control<QLineEdit>(page, IDC_SERVER_PORT);
  auto& save = Control<QPushButton>(page, IDC_SAVE_TO_SELECTED);
  // Port 0 is refused before any row exists or is checked.
  port.setText("0");
  Click(save);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("server port is invalid"));
  EXPECT_EQ(dialogs.messages[0].caption, ApplicationName());

  // Port 0 lets each simulator pick a free port; the first never answers.
  ovtest::SimProcess silent({"--listen", "127.8.8.20:0", "--unresponsive"});
  ovtest::SimProcess answering({"--listen", "127.8.8.21:0"});
  // .22 has no simulator behind it.
  AddRows(page, {silent.Address(), "127.8.8.22", answering.Address()});
  page.resize(900, 700);
  page.show();
  ClickCheckBox(*page.TerminalList(), 0);
  ClickCheckBox(*page.TerminalList(), 2);  // .22 stays unticked
  SaveToAllSettings settings;
  // A short answer timeout keeps the silent terminal's failure quick.
  settings.answerTimeout = 1s;
  page.Model()->SetRunSettings(settings);
  port.setText("9000");
  Control<QLineEdit>(page, IDC_SERVER_IP).setText("127.8.8.99");
  Click(save);
  EXPECT_TRUE(page.RunProgress()->isVisibleTo(&page));
  // The count covers only the two checked rows.
  EXPECT_EQ(page.RunProgress()->text(), QStringLiteral("0 / 2"));
  // A second press during a run shows a refusal instead of starting another run.
  Click(save);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("save to all is running!"));
  ASSERT_TRUE(Eventually([&] { return !page.RunProgress()->isVisibleTo(&page); }));
  EXPECT_FALSE(page.Model()->RunInProgress());
  // The two terminals are handled one after the other in row order, each logging connect, set
  // config and disconnect; the silent one reports set config failed and the run still goes on to
  // the next.
  EXPECT_EQ(pane.Text(), "[save to all]" + silent.Address() + " connect success\r\n" +
                             "[save to all]" + silent.Address() + " set config failed\r\n" +
                             "[save to all]" + silent.Address() + " disconnect success\r\n" +
                             "[save to all]" + answering.Address() + " connect success\r\n" +
                             "[save to all]" + answering.Address() + " set config success\r\n" +
                             "[save to all]" + answering.Address() + " disconnect success\r\n");
}

// The server IP is checked before anything is sent; the message is in the
// page's layout language, and no run starts (the request counter stays).
TEST(TerminalsPageRefusals, AnInvalidServerIpIsRefusedInTheLayoutsLanguage) {
  QObject context;
  QtExecutor executor(&context);
  DeviceSession session(executor);
  for (auto [layout, expected] :
       {std::pair{LayoutLanguage::English, QStringLiteral("server ip is invalid")},
        std::pair{LayoutLanguage::SimplifiedChinese, QStringLiteral("服务器ip无效")}}) {
    ovtest::FakeDialogs dialogs;
    DlgDeviceInfo page(layout);
    page.Attach(session, executor, 0, {});
    AddRows(page, {"127.8.8.30"});
    page.ListModel()->SetAllChecked(true);
    Control<QLineEdit>(page, IDC_SERVER_PORT).setText("80");
    // An empty text, an octet above 255 and a name are each refused, one message per click.
    for (const char* serverIp : {"", "10.0.0.256", "ov server"}) {
      Control<QLineEdit>(page, IDC_SERVER_IP).setText(QString::fromUtf8(serverIp));
      Click(Control<QPushButton>(page, IDC_SAVE_TO_SELECTED));
    }
    ASSERT_EQ(dialogs.messages.size(), 3u);
    for (const auto& message : dialogs.messages) {
      EXPECT_EQ(message.text, expected);
      EXPECT_EQ(message.caption, ApplicationName());
    }
    EXPECT_FALSE(page.Model()->RunInProgress());
    EXPECT_EQ(page.Model()->NextBulkSeq(), 0);
    // The port is still checked first, with its own message.
    Control<QLineEdit>(page, IDC_SERVER_PORT).setText("0");
    Click(Control<QPushButton>(page, IDC_SAVE_TO_SELECTED));
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[3].text, QStringLiteral("server port is invalid"));
    // Shuts down before the page leaves scope, while the shared session still exists.
    page.Shutdown();
  }
}

// ---- the whole window ------------------------------------------------------------------

TEST(TerminalsPageWindow, SimulatedTerminalsAppearAndOneBulkRunSetsTheirServer) {
  // Rebooted terminals stay away long enough to leave the list; back, their
  // rows show the new server.
  ovtest::FakeDialogs dialogs;
  ovtest::TempDir dir;
  WindowOptions options;
  options.uiLanguage = kUiLanguageUsEnglish;
  options.defaultsPath = dir.File("DefaultValue.json");
  COVConfigToolDlg window(options);
  DlgDeviceInfo& page = *window.DeviceInfoPage();
  ASSERT_TRUE(page.Listening().listening);
  page.resize(900, 700);
  page.show();

  // Three simulated terminals at .2 to .4 announce every 200 ms to the page's port; a 6500 ms
  // reboot is longer than the five-second aging, so their rows leave and come back.
  ovtest::SimProcess sim({"--listen", "127.8.9.2:13202", "--count", "3", "--announce-to",
                          "127.0.0.1:" + std::to_string(page.Listening().port), "--announce-every",
                          "200", "--reboot-ms", "6500"},
                         3);
  QTableView& list = *page.TerminalList();
  // Rows appear only through the page's own refresh ticks, so this waits.
  ASSERT_TRUE(Eventually([&] { return list.model()->rowCount() == 3; }));
  // In the order the table held them at the tick: by their latest announcement.
  QStringList devices = Column(list, 0);
  // The order depends on which terminal announced last, so only the sorted set is fixed.
  devices.sort();
  EXPECT_EQ(devices, (QStringList{"127.8.9.2", "127.8.9.3", "127.8.9.4"}));
  EXPECT_EQ(Column(list, 1),
            (QStringList{"192.168.1.100:8080", "192.168.1.100:8080", "192.168.1.100:8080"}));
  EXPECT_EQ(Column(list, 2), (QStringList{"1.0.0-sim", "1.0.0-sim", "1.0.0-sim"}));

  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.model()->index(1, 1)).center());
  // The click fills the main window's address box.
  EXPECT_EQ(window.AddressBox()->text(), Cell(list, 1, 0) + ":13202");

  Click(Control<QRadioButton>(page, IDC_SELECT_ALL));
  Control<QLineEdit>(page, IDC_SERVER_IP).setText("127.8.9.100");
  Control<QLineEdit>(page, IDC_SERVER_PORT).setText("9000");
  // Reboot after save is turned on, so the terminals restart with the new server.
  Click(Control<QCheckBox>(page, IDC_REBOOT_AFTER_SAVE));
  Click(Control<QPushButton>(page, IDC_SAVE_TO_SELECTED));
  for (const char* host : {"127.8.9.2", "127.8.9.3", "127.8.9.4"}) {
    const QString line = QStringLiteral("[save to all]%1 set config success").arg(host);
    // Waits for each host's result separately, since they can arrive in any order.
    EXPECT_TRUE(Eventually([&] { return window.Pane()->toPlainText().contains(line); })) << host;
  }
  // The terminals' next announcements carry the new server, and so do their
  // rows once they have left the list and come back.
  ASSERT_TRUE(Eventually(
      [&] {
        QStringList servers = Column(list, 1);
        return servers == QStringList{"127.8.9.100:9000", "127.8.9.100:9000", "127.8.9.100:9000"};
      },
      20s))
      << Column(list, 1).join(' ').toStdString();
  for (const char* host : {"127.8.9.2", "127.8.9.3", "127.8.9.4"})
    EXPECT_EQ(page.Model()->Table().Find(host)->serverAddress, "127.8.9.100:9000") << host;
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(TerminalsPageWindow, ClosingTheWindowStopsARunAndTheListenerAtOnce) {
  ovtest::FakeDialogs dialogs;
  ovtest::TempDir dir;
  WindowOptions options;
  options.uiLanguage = kUiLanguageUsEnglish;
  options.defaultsPath = dir.File("DefaultValue.json");
  auto window = std::make_unique<COVConfigToolDlg>(options);
  DlgDeviceInfo& page = *window->DeviceInfoPage();
  ASSERT_TRUE(page.Listening().listening);
  ovtest::SimProcess silent({"--listen", "127.8.9.20:0", "--unresponsive"});
  AddRows(page, {silent.Address()});
  // Ticks every row without a click.
  page.SelectAll(true);
  Control<QLineEdit>(page, IDC_SERVER_IP).setText("127.8.9.99");
  Control<QLineEdit>(page, IDC_SERVER_PORT).setText("80");
  Click(Control<QPushButton>(page, IDC_SAVE_TO_SELECTED));
  ASSERT_TRUE(page.Model()->RunInProgress());
  const QString waiting = QStringLiteral("[save to all]%1 connect success")
                              .arg(QString::fromStdString(silent.Address()));
  // Once connected, the run is waiting for an answer the silent terminal never sends.
  ASSERT_TRUE(Eventually([&] { return window->Pane()->toPlainText().contains(waiting); }));
  // The run waits for an answer that never comes; closing does not wait with it.
  const auto start = std::chrono::steady_clock::now();
  // Destroying the window must stop the run and the listener without waiting for the answer
  // timeout.
  window.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
