/*
 * Builds the terminals page: a table of terminals, a status line, a progress bar, select and
 * unselect actions, and server IP and port fields with a bulk save button and its reboot and
 * auto-copy options. Attach creates the TerminalsPageModel once, gives it the log, the clipboard
 * affixes and the hooks, starts a one-second refresh timer, and starts listening on the discovery
 * port. Each tick applies the model's changes to the table model. The clipboard affixes and the
 * auto-copy box live on the page and are passed to the model whenever it exists, so WriteState
 * works both before and after Attach. Shutdown stops the timer and the model, and the destructor
 * calls it.
 */
#include "views/terminals/DlgDeviceInfo.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

#include "models/terminals/terminals_page_model.h"
#include "resources/bulk_run_texts.h"
#include "resources/language_tables.h"
#include "resources/terminals_page_texts.h"
#include "session/device_session.h"
#include "support/text_encoding.h"
#include "views/common/dialogs.h"
#include "views/common/text_refusal.h"
#include "views/common/view_support.h"
#include "views/terminals/terminal_list_model.h"

using namespace terminals_page;

namespace {

QString Caption(int id, LayoutLanguage layout) {
  return FromUtf8(FindText(TerminalsPageTexts, id, layout));
}

// Select all and unselect all act on the list when clicked; they never stay
// checked and do not exclude each other.
QRadioButton* MakeActionRadio(QWidget* parent, int id, LayoutLanguage layout) {
  // Not checkable, so a click is still emitted but the button never stays checked; with
  // auto-exclusion off, one action cannot clear the other.
  auto* radio = new QRadioButton(Caption(id, layout), parent);
  radio->setObjectName(ControlName(id));
  radio->setAutoExclusive(false);
  radio->setCheckable(false);
  return radio;
}

QTableView* MakeTerminalList(QWidget* parent, TerminalListModel* rows) {
  auto* list = new QTableView(parent);
  list->setObjectName(ControlName(IDC_TERMINAL_LIST));
  // The header measures its titles in a bold font, and loading that font is a
  // good part of the window's start; the header appears with the page instead.
  list->horizontalHeader()->hide();
  list->setModel(rows);
  // Column widths come from TerminalListColumns, one entry for each of the kColumnCount columns.
  for (int column = 0; column < TerminalListModel::kColumnCount; ++column)
    list->setColumnWidth(column, TerminalListColumns[column].width);
  // A report view: no row numbers, titles that do nothing when clicked.
  list->verticalHeader()->hide();
  list->horizontalHeader()->setSectionsClickable(false);
  list->horizontalHeader()->setHighlightSections(false);
  list->horizontalHeader()->setStretchLastSection(false);
  list->setSortingEnabled(false);
  list->setShowGrid(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setWordWrap(false);
  // The selection stays as visible when the list loses the focus.
  QPalette palette = list->palette();
  // The inactive highlight colours are copied from the active ones.
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  list->setPalette(palette);
  return list;
}

}  // namespace

DlgDeviceInfo::DlgDeviceInfo(LayoutLanguage layout, QWidget* parent)
    : QWidget(parent), layout_(layout) {
  listModel_ = new TerminalListModel(this);
  terminalList_ = MakeTerminalList(this, listModel_);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("terminals.status"));
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("terminals.progress"));
  // %v and %m show the value over the maximum, for example "3 / 10" after three of ten terminals.
  progress_->setFormat(QStringLiteral("%v / %m"));
  progress_->setTextVisible(true);
  // Stays hidden until the first progress hook, and the runEnded hook hides it again.
  progress_->hide();

  auto* selection = new QHBoxLayout;
  selection->addWidget(MakeActionRadio(this, IDC_SELECT_ALL, layout));
  selection->addWidget(MakeActionRadio(this, IDC_UNSELECT_ALL, layout));
  selection->addStretch(1);

  serverIp_ = MakeEdit(this, IDC_SERVER_IP);
  serverPort_ = MakeEdit(this, IDC_SERVER_PORT);
  MakeDigitsOnly(serverPort_);
  save_ = MakeButton(this, IDC_SAVE_TO_SELECTED, Caption(IDC_SAVE_TO_SELECTED, layout));
  reboot_ = MakeCheckBox(this, IDC_REBOOT_AFTER_SAVE, Caption(IDC_REBOOT_AFTER_SAVE, layout));
  autoCopy_ = MakeCheckBox(this, IDC_AUTO_COPY_SN, Caption(IDC_AUTO_COPY_SN, layout));

  auto* server = new QGridLayout;
  server->addWidget(MakeLabel(this, serverIp_, IDC_SERVER_IP, Caption(IDC_SERVER_IP, layout)), 0,
                    0);
  server->addWidget(serverIp_, 0, 1);
  server->addWidget(MakeLabel(this, serverPort_, IDC_SERVER_PORT, Caption(IDC_SERVER_PORT, layout)),
                    1, 0);
  server->addWidget(serverPort_, 1, 1);
  auto* run = new QHBoxLayout;
  run->addWidget(save_);
  run->addWidget(progress_, 1);
  server->addLayout(run, 2, 1);
  server->addWidget(reboot_, 3, 1);
  server->addWidget(autoCopy_, 4, 1);
  server->setColumnStretch(1, 1);

  auto* page = new QVBoxLayout(this);
  page->addWidget(terminalList_, 1);
  page->addWidget(status_);
  page->addLayout(selection);
  page->addLayout(server);

  ConnectControlButtons(this, [this](int id) { emit ButtonClicked(id); });
  // The reboot box needs no case, because SaveToSelected reads it at the moment of the press.
  connect(this, &DlgDeviceInfo::ButtonClicked, this, [this](int id) {
    switch (id) {
      case IDC_SELECT_ALL:
        SelectAll(true);
        break;
      case IDC_UNSELECT_ALL:
        SelectAll(false);
        break;
      case IDC_SAVE_TO_SELECTED:
        SaveToSelected();
        break;
      case IDC_AUTO_COPY_SN:
        // Before Attach, the box's state is only held by the box; Attach then passes it to the
        // model.
        if (model_ != nullptr)
          model_->SetAutoCopy(autoCopy_->isChecked());
        break;
      default:
        break;
    }
  });
  connect(terminalList_, &QTableView::clicked, this,
          [this](const QModelIndex& index) { ClickRow(index.row()); });
  // The timer starts only in Attach, so no tick runs without a model.
  refresh_.setInterval(1000);
  connect(&refresh_, &QTimer::timeout, this, &DlgDeviceInfo::RefreshTick);

  // Enter anywhere on the page only moves the focus to the bulk button.
  MoveFocusOnEnter(this, save_);
}

DlgDeviceInfo::~DlgDeviceInfo() {
  Shutdown();
}

void DlgDeviceInfo::WriteState(const TerminalsPageState& state) {
  serverIp_->setText(FromU16(state.serverIp));
  serverPort_->setText(FromU16(state.serverPort));
  clipboardPrefix_ = state.clipboardPrefix;
  clipboardSuffix_ = state.clipboardSuffix;
  if (model_ != nullptr)
    model_->SetClipboardAffixes(clipboardPrefix_, clipboardSuffix_);
}

TerminalsPageState DlgDeviceInfo::ReadState() const {
  TerminalsPageState state;
  state.serverIp = ToU16(serverIp_->text());
  state.serverPort = ToU16(serverPort_->text());
  state.clipboardPrefix = clipboardPrefix_;
  state.clipboardSuffix = clipboardSuffix_;
  return state;
}

void DlgDeviceInfo::Attach(DeviceSession& session, Executor& uiThread, uint16_t discoveryPort,
                           std::function<void(const QString&)> showAddress,
                           MillisecondClock clock) {
  // A second Attach is ignored, so the first session, hooks and listening port stay.
  if (model_ != nullptr)
    return;
  showAddress_ = std::move(showAddress);
  model_ = std::make_unique<TerminalsPageModel>(uiThread, std::move(clock));
  // The log callback holds the session by reference, so the session has to outlive the model.
  model_->SetLog([&session](std::string_view text) { session.Log(text); });
  model_->SetClipboardAffixes(clipboardPrefix_, clipboardSuffix_);
  model_->SetAutoCopy(autoCopy_->isChecked());
  TerminalsPageModel::Hooks hooks;
  hooks.copyToClipboard = [](const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
      clipboard->setText(FromU16(AnsiToWide(text)));
  };
  // The hooks capture this, and the page owns the model through model_.
  hooks.progress = [this](size_t done, size_t total) { ShowProgress(done, total); };
  hooks.runEnded = [this] { progress_->hide(); };
  model_->SetHooks(hooks);
  refresh_.start();

  listenStatus_ = model_->StartListening(discoveryPort);
  const ListenStatus& status = listenStatus_;
  char line[256];
  if (status.listening) {
    (void)snprintf(line, sizeof line, kListeningStatusFormat.In(layout_), unsigned{status.port});
  } else {
    (void)snprintf(line, sizeof line, kNotListeningStatusFormat.In(layout_), unsigned{status.port},
                   status.reason.c_str());
  }
  status_->setText(FromUtf8(line));
}

void DlgDeviceInfo::Shutdown() {
  // The timer is stopped before the model so that no tick reaches a model that has shut down.
  refresh_.stop();
  if (model_ != nullptr)
    model_->Shutdown();
}

void DlgDeviceInfo::RefreshTick() {
  if (model_ != nullptr)
    listModel_->Apply(model_->RefreshTick());
}

void DlgDeviceInfo::ClickRow(int row) {
  // A click off the rows, or before Attach, does nothing.
  if (model_ == nullptr || row < 0 || row >= listModel_->rowCount())
    return;
  // The model returns an address only for some clicks, and it is shown only when a showAddress
  // callback was given.
  const std::optional<std::string> address = model_->ClickRow(listModel_->DeviceIp(row));
  if (address && showAddress_)
    showAddress_(FromU16(AnsiToWide(*address)));
}

void DlgDeviceInfo::SelectAll(bool checked) {
  // Both actions highlight every row; only the check boxes choose terminals.
  listModel_->SetAllChecked(checked);
  terminalList_->selectAll();
}

void DlgDeviceInfo::SaveToSelected() {
  if (model_ == nullptr)
    return;
  // A character the code page lacks would point the terminals at another server.
  if (const auto unwritable =
          FirstUnwritableCharacter(ToU16(serverIp_->text()), TextDestination::CodePage)) {
    ShowUnwritableCharacter(this, serverIp_, *unwritable, layout_);
    return;
  }
  // A null result means the run was taken; any other result names a refusal, which
  // BulkRunRefusalText turns into the layout's text.
  const char* refusal =
      model_->PressSaveToAll(serverIp_->text().toStdString(), serverPort_->text().toStdString(),
                             reboot_->isChecked(), listModel_->CheckedDeviceIps());
  if (refusal != nullptr)
    CurrentDialogs().ShowMessage(this, ApplicationName(),
                                 FromUtf8(BulkRunRefusalText(refusal, layout_)));
}

void DlgDeviceInfo::ShowProgress(size_t done, size_t total) {
  // The size_t counts are cast to int for the progress bar's range and value.
  progress_->setRange(0, static_cast<int>(total));
  progress_->setValue(static_cast<int>(done));
  progress_->show();
}

void DlgDeviceInfo::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QHeaderView* header = terminalList_->horizontalHeader();
  // The header hidden in MakeTerminalList is shown on the first show; later shows find it already
  // visible.
  if (header->isHidden())
    header->show();
}
