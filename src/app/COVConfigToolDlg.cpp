/*
 * Builds and runs the main window. The constructor creates the session on the window's executor
 * and hooks the session's output into the log pane, the configuration page and the debug page. It
 * then creates every page hidden, lays out the controls and adds the configuration tab. After that
 * it loads the defaults file into a startup state; applying that state attaches the pages to the
 * session and adds any further tabs. Button clicks and Enter in the address box go through the
 * session. The destructor stops the LAN page before it releases the session.
 */
#include "app/COVConfigToolDlg.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "app/about_box.h"
#include "app/log_pane.h"
#include "views/adapter/DlgAdapter.h"
#include "views/common/dialogs.h"
#include "views/common/view_support.h"
#include "views/config/DlgNormal.h"
#include "views/debug/DlgDebug.h"
#include "views/language/DlgLanguage.h"
#include "views/terminals/DlgDeviceInfo.h"
#include "resources/app_icon.h"
#include "resources/language_tables.h"
#include "resources/main_window_texts.h"

// Set near the end of the constructor and cleared by the destructor only if it still points at
// that window.
COVConfigToolDlg* TheMainWindow = nullptr;

using namespace main_window;

// Both the language index and the layout language come from the one UI language identifier.
COVConfigToolDlg::COVConfigToolDlg(const WindowOptions& options, QWidget* parent)
    : QWidget(parent),
      languageIndex_(LanguageIndexFromUiLanguage(options.uiLanguage)),
      layout_(LayoutLanguageFromUiLanguage(options.uiLanguage)) {
  setObjectName(QStringLiteral("COVConfigToolDlg"));
  // executor_ is declared before session_, so it already exists when the session is given it.
  session_ = std::make_unique<DeviceSession>(executor_);
  DeviceSession::Hooks hooks;
  // The hooks read pane_, normal_ and debug_ each time they are called, so they use the pointers
  // that are set further down.
  hooks.appendToPane = [this](const PaneUnit& unit) { pane_->Append(unit); };
  hooks.applyConfigDump = [this](const std::string& dump) { normal_->ApplyDump(dump); };
  hooks.calibrationSucceeded = [this] { debug_->ShowCalibrationSuccess(); };
  session_->SetHooks(hooks);

  setWindowIcon(QPixmap(kAppIconXpm));
  // snprintf truncates a title longer than 127 bytes instead of overrunning the buffer.
  char title[128];
  (void)snprintf(title, sizeof title, kWindowTitleFormat, ProgramNames[languageIndex_], kBuildDate);
  setWindowTitle(FromUtf8(title));

  // Every page exists from the start, whether or not a tab shows it.
  normal_ = new DlgNormal(layout_, this);
  adapter_ = new DlgAdapter(layout_, this);
  language_ = new DlgLanguage(layout_, this);
  deviceInfo_ = new DlgDeviceInfo(layout_, this);
  debug_ = new DlgDebug(layout_, this);
  // A child that is not hidden shows along with its parent. Hiding the pages keeps those without a
  // tab from being drawn over the window.
  for (QWidget* page : {static_cast<QWidget*>(normal_), static_cast<QWidget*>(adapter_),
                        static_cast<QWidget*>(language_), static_cast<QWidget*>(deviceInfo_),
                        static_cast<QWidget*>(debug_)}) {
    page->hide();
  }
  // This creates tabs_, which AddTab needs.
  BuildLayout();
  TheMainWindow = this;
  // The configuration tab is always added first; the optional tabs follow in ApplyStartupState.
  AddTab(normal_, TabTitles[languageIndex_][kTabConfiguration]);

  normal_->FillOptionLists(languageIndex_);
  adapter_->FillInterfaceList(languageIndex_);

  // The state starts from built-in values, and LoadDefaults updates it from the defaults file.
  StartupState state = InitialStartupState();
  defaultsPath_ = options.defaultsPath;
  LoadDefaults(defaultsPath_, languageIndex_, state);
  ApplyStartupState(state);

  // The LAN terminals page listens from start-up, whether or not its tab shows.
  deviceInfo_->Attach(*session_, executor_, options.discoveryPort,
                      [this](const QString& address) { address_->setText(address); });
}

COVConfigToolDlg::~COVConfigToolDlg() {
  // The listener and a bulk run log through the session: they stop first.
  deviceInfo_->Shutdown();
  // The session joins its receive thread, which never waits for this thread.
  session_.reset();
  if (TheMainWindow == this)
    TheMainWindow = nullptr;
}

void COVConfigToolDlg::BuildLayout() {
  addressLabel_ = new QLabel(FromUtf8(FindText(kMainWindowTexts, IDC_ADDRESS, layout_)), this);
  addressLabel_->setObjectName(LabelName(IDC_ADDRESS));
  address_ = new QLineEdit(this);
  address_->setObjectName(ControlName(IDC_ADDRESS));
  // The label's mnemonic moves focus to the address box.
  addressLabel_->setBuddy(address_);
  connect_ = new QPushButton(FromUtf8(FindText(kMainWindowTexts, IDC_CONNECT, layout_)), this);
  connect_->setObjectName(ControlName(IDC_CONNECT));
  clearLog_ = new QPushButton(FromUtf8(FindText(kMainWindowTexts, IDC_CLEAR_LOG, layout_)), this);
  clearLog_->setObjectName(ControlName(IDC_CLEAR_LOG));
  about_ = new QPushButton(FromUtf8(kAboutButtonText), this);
  about_->setObjectName(QStringLiteral("about.button"));
  about_->setToolTip(FromUtf8(kAboutMenuText).remove(QLatin1Char('&')));
  // This way no button becomes a default that Enter would press.
  for (QPushButton* button : {connect_, clearLog_, about_})
    button->setAutoDefault(false);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(ControlName(IDC_TAB));
  pane_ = new LogPane(this);
  pane_->setObjectName(ControlName(IDC_LOG_PANE));

  auto* top = new QHBoxLayout;
  top->addWidget(addressLabel_);
  top->addWidget(address_, 1);
  top->addWidget(connect_);
  top->addWidget(clearLog_);
  // The stretch pushes the about button to the right edge.
  top->addStretch(2);
  // The width is twice the button's preferred height.
  about_->setFixedWidth(about_->sizeHint().height() * 2);
  top->addWidget(about_);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("splitter"));
  split->addWidget(tabs_);
  split->addWidget(pane_);
  // On a resize, the tabs and the pane share extra width 3:2. Since children cannot collapse,
  // neither can be dragged to nothing.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setChildrenCollapsible(false);
  split->setSizes({780, 480});

  auto* column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(split, 1);

  // A click and Enter in the address box both take the same path.
  connect(connect_, &QPushButton::clicked, this, &COVConfigToolDlg::ToggleConnection);
  connect(address_, &QLineEdit::returnPressed, this, &COVConfigToolDlg::ToggleConnection);
  connect(clearLog_, &QPushButton::clicked, this, &COVConfigToolDlg::ClearLog);
  connect(about_, &QPushButton::clicked, this, &COVConfigToolDlg::ShowAboutBox);

  // Linux window managers have no system menu to extend: the about item sits in
  // the window's context menu and on F1.
  auto* aboutAction = new QAction(FromUtf8(kAboutMenuText), this);
  aboutAction->setObjectName(QStringLiteral("about.action"));
  aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
  // WindowShortcut makes F1 work wherever focus is in this window.
  aboutAction->setShortcutContext(Qt::WindowShortcut);
  connect(aboutAction, &QAction::triggered, this, &COVConfigToolDlg::ShowAboutBox);
  addAction(aboutAction);
  // ActionsContextMenu shows the widget's actions, here the about item, on a right click.
  setContextMenuPolicy(Qt::ActionsContextMenu);

  resize(1280, 800);
}

void COVConfigToolDlg::AddTab(QWidget* page, const char* title) {
  // pageList_ is appended in step with tabs_, so both keep the same order.
  pageList_.push_back(page);
  tabs_->addTab(page, FromUtf8(title));
}

void COVConfigToolDlg::ApplyStartupState(const StartupState& state) {
  simpleMode_ = state.simpleMode;
  // The pages are attached to the session before their forms receive the startup values.
  normal_->Attach(*session_, simpleMode_, defaultsPath_);
  adapter_->Attach(*session_);
  language_->Attach(*session_);
  debug_->Attach(*session_);
  address_->setText(FromU16(state.terminalAddress));
  normal_->WriteForm(state.config);
  adapter_->WriteState(state.adapter);
  deviceInfo_->WriteState(state.terminals);
  language_->WriteState(state.language);
  // Optional tabs appear in the order the state lists them, after the configuration tab.
  for (OptionalTab tab : state.extraTabs) {
    switch (tab) {
      case OptionalTab::Language:
        AddTab(language_, TabTitles[languageIndex_][kTabLanguage]);
        break;
      case OptionalTab::Terminals:
        AddTab(deviceInfo_, TabTitles[languageIndex_][kTabTerminals]);
        break;
      case OptionalTab::Adapter:
        AddTab(adapter_, TabTitles[languageIndex_][kTabAdapter]);
        break;
      case OptionalTab::Debug:
        AddTab(debug_, TabTitles[languageIndex_][kTabDebug]);
        break;
    }
  }
}

void COVConfigToolDlg::ToggleConnection() {
  // Connecting blocks for at most the endpoint's connect time-out.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The wait cursor covers the blocking call and is restored before the caption changes.
  const ConnectCaption caption = session_->ToggleConnection(ToU16(address_->text()));
  QApplication::restoreOverrideCursor();
  // A Disconnect caption selects entry 1 and anything else selects entry 0.
  connect_->setText(
      FromUtf8(ConnectCaptions[languageIndex_][caption == ConnectCaption::Disconnect ? 1 : 0]));
}

void COVConfigToolDlg::ClearLog() {
  pane_->ClearLog();
}

void COVConfigToolDlg::ShowAboutBox() {
  // The box lives on the stack and is destroyed when RunModal returns.
  AboutBox box(layout_, this);
  CurrentDialogs().RunModal(&box);
}

void COVConfigToolDlg::keyPressEvent(QKeyEvent* event) {
  // Enter never closes or presses anything here; the address box handles its own.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  // All other keys get QWidget's usual handling.
  QWidget::keyPressEvent(event);
}
