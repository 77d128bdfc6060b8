/*
 * Builds the debug page from top to bottom: the console row, the log object group, the log file
 * row, the log tag group and the calibration group. Captions come from DebugPageTexts in the
 * page's layout, and the controls listed for that layout are hidden afterwards. Each button named
 * by a control ID reports its clicks as ButtonClicked(id) for the owner to handle.
 */
#include "pages/debug/DlgDebug.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "pages/common/view_support.h"
#include "pages/debug/debug_ids.h"
#include "resources/debug_page_texts.h"
#include "resources/language_tables.h"

using namespace debug_page;

namespace {

QString Caption(int id, LayoutLanguage layout) {
  // FromUtf8 turns a null text into an empty caption.
  return FromUtf8(FindText(DebugPageTexts, id, layout));
}

// An editable combo box whose list is kept sorted, as the layout's lists are:
// the items go in in alphabetical order, and nothing is selected.
template <size_t N>
QComboBox* MakeSortedCombo(QWidget* parent, int id, const char* const (&items)[N]) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(ControlName(id));
  MakeEditable(combo);
  // Typed text is never added to the list, so it holds only the sorted items.
  combo->setInsertPolicy(QComboBox::NoInsert);
  std::vector<std::string> sorted(std::begin(items), std::end(items));
  // std::sort on std::string compares bytes, so capitals sort first: "Zeta" comes before "alpha".
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& item : sorted)
    combo->addItem(QString::fromStdString(item));
  // Adding the first item to an empty combo makes it current, so the index is reset and the edit
  // text cleared to show nothing.
  combo->setCurrentIndex(-1);
  combo->clearEditText();
  return combo;
}

}  // namespace

DlgDebug::DlgDebug(LayoutLanguage layout, QWidget* parent)
    : QWidget(parent), layout_(DebugPageLayout(layout)) {
  auto* console = MakeEdit(this, IDC_CONSOLE);
  QLabel* consoleLabel = MakeLabel(this, console, IDC_CONSOLE, Caption(IDC_CONSOLE, layout_));
  auto* consoleRow = new QHBoxLayout;
  consoleRow->addWidget(consoleLabel);
  consoleRow->addWidget(console, 1);

  auto* logObjects = MakeGroup(this, kDebugLogObjectsGroup, DebugLogObjectsGroupTitle, layout_);
  auto* logObjectsLayout = GroupContents<QHBoxLayout>(logObjects);
  logObjectsLayout->addWidget(
      MakeCheckBox(logObjects, IDC_LOG_CORE, Caption(IDC_LOG_CORE, layout_)));
  logObjectsLayout->addWidget(
      MakeCheckBox(logObjects, IDC_LOG_ADAPTER, Caption(IDC_LOG_ADAPTER, layout_)));
  logObjectsLayout->addWidget(MakeCheckBox(logObjects, IDC_LOG_GUI, Caption(IDC_LOG_GUI, layout_)));
  logObjectsLayout->addStretch(1);
  logObjectsLayout->addWidget(
      MakeButton(logObjects, IDC_UPDATE_LOG_OBJECT, Caption(IDC_UPDATE_LOG_OBJECT, layout_)));

  auto* logFilePath = MakeEdit(this, IDC_LOG_FILE_PATH);
  // The path is shown as plain text that the user cannot edit.
  logFilePath->setReadOnly(true);
  logFilePath->setFrame(false);
  auto* logFileRow = new QHBoxLayout;
  logFileRow->addWidget(
      MakeButton(this, IDC_SAVE_LOG_TO_FILE, Caption(IDC_SAVE_LOG_TO_FILE, layout_)));
  logFileRow->addWidget(logFilePath, 1);

  auto* logTag = MakeGroup(this, kDebugLogTagGroup, DebugLogTagGroupTitle, layout_);
  auto* logTagLayout = GroupContents<QHBoxLayout>(logTag);
  logTagLayout->addWidget(MakeSortedCombo(logTag, IDC_LOG_TAG, LogTagItems), 1);
  logTagLayout->addWidget(MakeButton(logTag, IDC_TAG_OPEN, Caption(IDC_TAG_OPEN, layout_)));
  logTagLayout->addWidget(MakeButton(logTag, IDC_TAG_CLOSE, Caption(IDC_TAG_CLOSE, layout_)));

  auto* calibration = MakeGroup(this, kDebugCalibrationGroup, DebugCalibrationGroupTitle, layout_);
  auto* calibrationLayout = GroupContents<QGridLayout>(calibration);
  // The sensor list only shows which sensor is calibrated; nothing reads it.
  auto* sensor = MakeSortedCombo(calibration, IDC_CALIBRATION_SENSOR, CalibrationSensorItems);
  sensor->setEnabled(false);
  calibrationLayout->addWidget(sensor, 0, 0);
  calibrationLayout->addWidget(MakeEdit(calibration, IDC_CALIBRATION_VALUE), 0, 1);
  calibrationLayout->addWidget(
      MakeButton(calibration, IDC_CALIBRATION_UPDATE, Caption(IDC_CALIBRATION_UPDATE, layout_)), 0,
      2);
  // The toggle button spans row 1 across all three columns, left-aligned so it keeps its own
  // width.
  calibrationLayout->addWidget(
      MakeButton(calibration, IDC_CALIBRATION_TOGGLE, Caption(IDC_CALIBRATION_TOGGLE, layout_)), 1,
      0, 1, 3, Qt::AlignLeft);
  calibrationLayout->setColumnStretch(1, 1);

  auto* page = new QVBoxLayout(this);
  page->addLayout(consoleRow);
  page->addWidget(logObjects);
  page->addLayout(logFileRow);
  page->addWidget(logTag);
  page->addWidget(calibration);
  page->addStretch(1);

  HideForLayout(this, DebugPageHiddenControls, layout_);
  // The calibration group has no control ID, so HideForLayout cannot reach it; a table indexed by
  // layout hides it instead.
  if (DebugCalibrationGroupHidden[static_cast<int>(layout_)])
    calibration->hide();

  // Check boxes are buttons too, so the log object boxes also emit ButtonClicked when clicked;
  // buttons inside groups are found as well.
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    bool isControl = false;
    const int id = button->objectName().toInt(&isControl);
    if (!isControl)
      continue;
    // id is captured by value, and the connection ends when the page is destroyed.
    connect(button, &QAbstractButton::clicked, this, [this, id] { emit ButtonClicked(id); });
  }
}
