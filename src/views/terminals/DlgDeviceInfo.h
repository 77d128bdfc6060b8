// DlgDeviceInfo: the LAN terminals page's view. It creates the terminal list
// (a table view on a TerminalListModel, which each refresh tick updates),
// the select/unselect actions, the bulk server configuration controls with the
// captions of one layout language, a status line that says whether discovery
// listens, and a progress bar for a bulk run. The page's rules live in its
// model (terminals_page_model.h); the view moves values between the widgets
// and the model and turns clicks into model calls.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "models/terminals/device_table.h"
#include "models/terminals/discovery_listener.h"
#include "models/terminals/terminals_state.h"
#include "resources/language.h"
#include "session/executor.h"

class DeviceSession;
class TerminalsPageModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class TerminalListModel;

class DlgDeviceInfo : public QWidget {
  Q_OBJECT

 public:
  // Every layout language has its own layout. The list starts empty, both
  // boxes unchecked, both edit boxes empty.
  explicit DlgDeviceInfo(LayoutLanguage layout, QWidget* parent = nullptr);
  ~DlgDeviceInfo() override;

  LayoutLanguage Layout() const { return layout_; }

  // Sets the texts of 1001 and 1002 and keeps the clipboard prefix and suffix.
  void WriteState(const TerminalsPageState& state);
  // The texts of 1001 and 1002 as the boxes hold them, and the kept prefix and suffix.
  TerminalsPageState ReadState() const;

  // List 1048: five columns with the fixed titles and widths, grid lines,
  // whole-row selection that stays shown without the focus, never sorted.
  QTableView* TerminalList() const { return terminalList_; }
  // Its rows: one per device IP, with the check boxes.
  TerminalListModel* ListModel() const { return listModel_; }
  // The line under the list that says on which UDP port discovery listens, or why not.
  QLabel* StatusLine() const { return status_; }
  // Shown while a bulk run goes: "done / total".
  QProgressBar* RunProgress() const { return progress_; }

  // The page's initialisation: the 1000 ms refresh timer and the discovery
  // listener on discoveryPort (0: a port the system picks), whose outcome the
  // status line shows. Log texts go to the session; uiThread posts to this
  // page's thread; a row click puts the terminal's address into the main
  // window's box through showAddress. The clock times announcements and their
  // ageing. Until then the page's buttons and the list do nothing.
  void Attach(DeviceSession& session, Executor& uiThread, uint16_t discoveryPort,
              std::function<void(const QString& address)> showAddress,
              MillisecondClock clock = SystemTickMs);
  // Stops the listener and any bulk run and joins their threads; the window
  // calls it before its session goes. Safe to call twice.
  void Shutdown();
  // Whether and where discovery listens, once attached.
  const ListenStatus& Listening() const { return listenStatus_; }
  // The model, once attached (tests drive it).
  TerminalsPageModel* Model() const { return model_.get(); }

  // What the timer, the list and the buttons do.
  void RefreshTick();
  void ClickRow(int row);
  void SelectAll(bool checked);
  void SaveToSelected();

 signals:
  // A button, check box or radio button of the page was clicked.
  void ButtonClicked(int id);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowProgress(size_t done, size_t total);

  LayoutLanguage layout_;
  QTableView* terminalList_ = nullptr;
  TerminalListModel* listModel_ = nullptr;
  QLineEdit* serverIp_ = nullptr;
  QLineEdit* serverPort_ = nullptr;
  QPushButton* save_ = nullptr;
  QCheckBox* reboot_ = nullptr;
  QCheckBox* autoCopy_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  std::string clipboardPrefix_;
  std::string clipboardSuffix_;

  std::unique_ptr<TerminalsPageModel> model_;
  std::function<void(const QString&)> showAddress_;
  ListenStatus listenStatus_;
  QTimer refresh_;
};
