/*
 * Builds the terminals page: a report list, two action radios and a grid with the server address,
 * port, save button and two check boxes, all captioned for one layout language. After the widgets
 * exist, each button whose object name reads as an integer has its clicks forwarded as
 * ButtonClicked with that integer. WriteState and ReadState carry the two edit texts and keep the
 * clipboard prefix and suffix untouched between them. AppendTerminalRow adds list rows. showEvent
 * reveals the header hidden at creation.
 */
#include "pages/terminals/DlgDeviceInfo.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

#include "pages/common/view_support.h"
#include "resources/language_tables.h"
#include "resources/terminals_page_texts.h"

using namespace terminals_page;

namespace {

// AppendTerminalRow reads texts[column] for every column, so this count must not exceed the five
// texts it is given.
constexpr int kColumnCount = static_cast<int>(std::size(TerminalListColumns));

QString Caption(int id, LayoutLanguage layout) {
  return FromUtf8(FindText(TerminalsPageTexts, id, layout));
}

// Select all and unselect all act on the list when clicked; they never stay
// checked and do not exclude each other.
QRadioButton* MakeActionRadio(QWidget* parent, int id, LayoutLanguage layout) {
  auto* radio = new QRadioButton(Caption(id, layout), parent);
  radio->setObjectName(ControlName(id));
  radio->setAutoExclusive(false);
  // Not checkable, so a click still emits clicked, which the constructor's loop forwards, but
  // leaves no checked mark.
  radio->setCheckable(false);
  return radio;
}

QTableWidget* MakeTerminalList(QWidget* parent) {
  auto* list = new QTableWidget(parent);
  list->setObjectName(ControlName(IDC_TERMINAL_LIST));
  // The header measures its titles in a bold font, and loading that font is a
  // good part of the window's start; the header appears with the page instead.
  list->horizontalHeader()->hide();
  // The titles and widths are set while the header is hidden, so the header shows them as soon as
  // showEvent reveals it.
  list->setColumnCount(kColumnCount);
  for (int column = 0; column < kColumnCount; ++column) {
    auto* title = new QTableWidgetItem(FromUtf8(TerminalListColumns[column].title));
    title->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->setHorizontalHeaderItem(column, title);
    list->setColumnWidth(column, TerminalListColumns[column].width);
  }
  // A report view: no row numbers, titles that do nothing when clicked.
  list->verticalHeader()->hide();
  list->horizontalHeader()->setSectionsClickable(false);
  list->horizontalHeader()->setHighlightSections(false);
  list->horizontalHeader()->setStretchLastSection(false);
  // With sorting off, a row stays at the index where AppendTerminalRow inserted it, so the
  // returned index keeps naming that row.
  list->setSortingEnabled(false);
  list->setShowGrid(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setWordWrap(false);
  // The selection stays as visible when the list loses the focus.
  QPalette palette = list->palette();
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
  terminalList_ = MakeTerminalList(this);

  auto* selection = new QHBoxLayout;
  selection->addWidget(MakeActionRadio(this, IDC_SELECT_ALL, layout));
  selection->addWidget(MakeActionRadio(this, IDC_UNSELECT_ALL, layout));
  selection->addStretch(1);

  serverIp_ = MakeEdit(this, IDC_SERVER_IP);
  serverPort_ = MakeEdit(this, IDC_SERVER_PORT);
  // This limits typing only; ReadServerPort still rejects a value outside 1 to 65535 or a text
  // longer than kServerPortRoom.
  MakeDigitsOnly(serverPort_);
  QPushButton* save = MakeButton(this, IDC_SAVE_TO_SELECTED, Caption(IDC_SAVE_TO_SELECTED, layout));

  auto* server = new QGridLayout;
  // Grid rows 0 to 4 are: address, port, save button, reboot box, auto-copy box. Labels sit in
  // column 0 and controls in column 1. Column 1 stretches so the edit boxes widen with the page.
  server->addWidget(MakeLabel(this, serverIp_, IDC_SERVER_IP, Caption(IDC_SERVER_IP, layout)), 0,
                    0);
  server->addWidget(serverIp_, 0, 1);
  server->addWidget(MakeLabel(this, serverPort_, IDC_SERVER_PORT, Caption(IDC_SERVER_PORT, layout)),
                    1, 0);
  server->addWidget(serverPort_, 1, 1);
  server->addWidget(save, 2, 1, Qt::AlignLeft);
  server->addWidget(
      MakeCheckBox(this, IDC_REBOOT_AFTER_SAVE, Caption(IDC_REBOOT_AFTER_SAVE, layout)), 3, 1);
  server->addWidget(MakeCheckBox(this, IDC_AUTO_COPY_SN, Caption(IDC_AUTO_COPY_SN, layout)), 4, 1);
  server->setColumnStretch(1, 1);

  auto* page = new QVBoxLayout(this);
  // The list takes stretch 1, so it alone grows with the page's height.
  page->addWidget(terminalList_, 1);
  page->addLayout(selection);
  page->addLayout(server);

  // This must run after every control has been created, since only children that exist now get
  // connected. It picks up the radios, the save button and both check boxes. A button whose name
  // is not a whole integer is skipped.
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    bool isControl = false;
    const int id = button->objectName().toInt(&isControl);
    if (!isControl)
      continue;
    // The id is captured by value, so each connection emits its own button's id.
    connect(button, &QAbstractButton::clicked, this, [this, id] { emit ButtonClicked(id); });
  }
}

void DlgDeviceInfo::WriteState(const TerminalsPageState& state) {
  serverIp_->setText(FromU16(state.serverIp));
  serverPort_->setText(FromU16(state.serverPort));
  // These two are not shown on the page; ReadState returns them exactly as written here, or empty
  // before any WriteState.
  clipboardPrefix_ = state.clipboardPrefix;
  clipboardSuffix_ = state.clipboardSuffix;
}

TerminalsPageState DlgDeviceInfo::ReadState() const {
  TerminalsPageState state;
  state.serverIp = ToU16(serverIp_->text());
  state.serverPort = ToU16(serverPort_->text());
  state.clipboardPrefix = clipboardPrefix_;
  state.clipboardSuffix = clipboardSuffix_;
  return state;
}

// The row goes at the current bottom, so the returned index equals the count before the call. For
// example, a list of 3 rows gets row 3.
int DlgDeviceInfo::AppendTerminalRow(const std::array<QString, 5>& texts) {
  const int row = terminalList_->rowCount();
  terminalList_->insertRow(row);
  for (int column = 0; column < kColumnCount; ++column) {
    auto* item = new QTableWidgetItem(texts[column]);
    // Enabled and selectable but without ItemIsEditable, so cells cannot be edited even if edit
    // triggers change.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (column == 0) {
      // Only the first column gets a check box, and it starts unchecked.
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    terminalList_->setItem(row, column, item);
  }
  return row;
}

void DlgDeviceInfo::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QHeaderView* header = terminalList_->horizontalHeader();
  // Only the first show reveals the header; later shows find it visible and do nothing.
  if (header->isHidden())
    header->show();
}
