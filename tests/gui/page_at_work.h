// A window on the offscreen platform (WindowFixture) connected to
// ovterminal-sim: for tests of a page at work, byte for byte on the
// terminal's side and line for line in the log pane.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/COVConfigToolDlg.h"
#include "app/log_pane.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "fake_dialogs.h"
#include "views/common/view_support.h"
#include "window_fixture.h"

namespace ovtest {

class PageAtWork : public testing::Test {
 protected:
  void Start(uint16_t uiLanguage, const char* defaults) {
    fixture = std::make_unique<WindowFixture>(uiLanguage, defaults);
    window = fixture->get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  // Starts a simulated terminal that records what it receives and connects to it.
  void ConnectToSim() {
    sim = std::make_unique<SimProcess>(
        std::vector<std::string>{"--listen", "127.0.0.1:0", "--record", Record()});
    window->AddressBox()->setText(QString::fromStdString(sim->Address()));
    window->ToggleConnection();
    ASSERT_TRUE(window->Session().HasConnection());
  }
  std::string Record() const { return dir.File("received.bin"); }
  std::string Received() const { return ReadFileBytes(Record()); }

  // Shows the page's tab, so its controls can be clicked like a user does.
  void ShowTab(QWidget* page) {
    window->Tabs()->setCurrentWidget(page);
    QCoreApplication::processEvents();
  }
  void Click(QWidget* page, int id) {
    QAbstractButton* button = FindControl<QAbstractButton>(page, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible()) << id;
    // Near the left edge: a radio button stretched across its group takes
    // clicks only on its circle and its caption.
    QTest::mouseClick(button, Qt::LeftButton, {},
                      QPoint(std::min(8, button->width() / 2), button->height() / 2));
  }
  void Type(QWidget* page, int id, const QString& text) {
    QLineEdit* edit = FindControl<QLineEdit>(page, id);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  bool Until(const std::function<bool()>& condition) {
    return WaitUntil([&] {
      QCoreApplication::processEvents();
      return condition();
    });
  }
  QString PaneText() const { return window->Pane()->toPlainText(); }
  // Waits until the pane shows text count times.
  bool PaneShows(const QString& text, int count = 1) {
    return Until([&] { return PaneText().count(text) >= count; });
  }

  FakeDialogs dialogs;
  TempDir dir;  // the packages and the terminal's record
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<WindowFixture> fixture;
  COVConfigToolDlg* window = nullptr;
};

// text and its NUL, as a request goes on the wire.
inline std::string Nul(const std::string& text) {
  return text + std::string(1, '\0');
}

}  // namespace ovtest
