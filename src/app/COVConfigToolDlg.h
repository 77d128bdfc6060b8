// The main window: the terminal address box, the connect and clear-log
// buttons, the tab strip with the pages and the log pane. It owns the session
// (the one connection to a terminal) and the pages.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/qt_executor.h"
#include "models/settings/settings_file.h"
#include "resources/language.h"
#include "session/device_session.h"

class DlgAdapter;
class DlgDebug;
class DlgDeviceInfo;
class DlgLanguage;
class DlgNormal;
class LogPane;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

struct WindowOptions {
  // The Windows-style user-interface language identifier; on Linux from the locale.
  uint16_t uiLanguage = UiLanguageFromEnvironment();
  // The defaults file, relative to the working directory: read at start-up,
  // updated by "set config".
  std::string defaultsPath = kSettingsFileName;
  // The UDP port the LAN terminals page listens on for announcements. 0 lets
  // the system pick a free one (what tests want); ovconfigtool passes 13209
  // unless --discovery-port says otherwise.
  uint16_t discoveryPort = 0;
};

class COVConfigToolDlg : public QWidget {
  Q_OBJECT

 public:
  explicit COVConfigToolDlg(const WindowOptions& options = WindowOptions(),
                            QWidget* parent = nullptr);
  ~COVConfigToolDlg() override;

  int LanguageIndex() const { return languageIndex_; }
  LayoutLanguage Layout() const { return layout_; }
  int SimpleMode() const { return simpleMode_; }
  DeviceSession& Session() { return *session_; }

  DlgNormal* NormalPage() const { return normal_; }
  DlgAdapter* AdapterPage() const { return adapter_; }
  DlgLanguage* LanguagePage() const { return language_; }
  DlgDeviceInfo* DeviceInfoPage() const { return deviceInfo_; }
  DlgDebug* DebugPage() const { return debug_; }
  // The pages that have a tab, in tab order.
  const std::vector<QWidget*>& PageList() const { return pageList_; }

  QTabWidget* Tabs() const { return tabs_; }
  LogPane* Pane() const { return pane_; }
  QLineEdit* AddressBox() const { return address_; }
  QPushButton* ConnectButton() const { return connect_; }

  // The connect button and Enter in the address box.
  void ToggleConnection();
  void ClearLog();
  void ShowAboutBox();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildLayout();
  void ApplyStartupState(const StartupState& state);
  void AddTab(QWidget* page, const char* title);

  int languageIndex_;
  LayoutLanguage layout_;
  int simpleMode_ = 0;
  std::string defaultsPath_;
  QtExecutor executor_{this};
  std::unique_ptr<DeviceSession> session_;

  QLabel* addressLabel_ = nullptr;
  QLineEdit* address_ = nullptr;
  QPushButton* connect_ = nullptr;
  QPushButton* clearLog_ = nullptr;
  QPushButton* about_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  LogPane* pane_ = nullptr;

  DlgNormal* normal_ = nullptr;
  DlgAdapter* adapter_ = nullptr;
  DlgLanguage* language_ = nullptr;
  DlgDeviceInfo* deviceInfo_ = nullptr;
  DlgDebug* debug_ = nullptr;
  std::vector<QWidget*> pageList_;
};

// The one main window of the process, set while it exists.
extern COVConfigToolDlg* TheMainWindow;
