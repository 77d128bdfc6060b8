/*
 * Builds the debug page: a console line, check boxes for the log objects with an update button, a
 * row that saves the log to a file, an editable log tag list with open and close buttons, and a
 * calibration group. Clicks on the page's buttons and check boxes are emitted as ButtonClicked,
 * and that signal is connected to RunButton, which hands each press to a model function over the
 * attached session. An event filter sits on the page and on every control it holds at
 * construction, so Enter, Up and Down reach ConsoleKey wherever the focus is. Until Attach is
 * called, no press and no console line is sent.
 */
#include "views/debug/DlgDebug.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "resources/debug_page_texts.h"
#include "resources/language_tables.h"
#include "resources/main_window_texts.h"
#include "session/device_session.h"
#include "views/common/dialogs.h"
#include "views/common/text_refusal.h"
#include "views/common/view_support.h"
#include "views/debug/debug_ids.h"

using namespace debug_page;

namespace {

// Looks up the debug page's text for a control ID in the given layout; the constructor always
// passes layout_, the page's own English or Japanese layout, and never the window's.
QString Caption(int id, LayoutLanguage layout) {
  return FromUtf8(FindText(DebugPageTexts, id, layout));
}

// An editable combo box whose list is kept sorted, as the layout's lists are:
// the items go in in alphabetical order, and nothing is selected.
template <size_t N>
QComboBox* MakeSortedCombo(QWidget* parent, int id, const char* const (&items)[N]) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(ControlName(id));
  MakeEditable(combo);
  combo->setInsertPolicy(QComboBox::NoInsert);
  // std::string comparison orders the items by their bytes, so upper-case letters sort before
  // lower-case ones and "Zeta" comes before "alpha".
  std::vector<std::string> sorted(std::begin(items), std::end(items));
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& item : sorted)
    combo->addItem(QString::fromStdString(item));
  // An editable combo can keep showing text while it has no current index, so the text is cleared
  // as well to leave the field empty.
  combo->setCurrentIndex(-1);
  combo->clearEditText();
  return combo;
}

}  // namespace

// layout_ chooses the captions and windowLayout_ chooses the messages the page adds, so a window
// in a language the page has no captions for still gets its refusal texts in its own language.
DlgDebug::DlgDebug(LayoutLanguage layout, QWidget* parent)
    : QWidget(parent), layout_(DebugPageLayout(layout)), windowLayout_(layout) {
  // Each field holds at most what its operation reads, so what is sent is what is shown.
  auto* console = console_ = MakeEdit(this, IDC_CONSOLE);
  console->setMaxLength(static_cast<int>(kConsoleLineCharacters));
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
  // Read-only and frameless, so it reads like a label; only a successful SaveLogToFile writes it.
  logFilePath->setReadOnly(true);
  logFilePath->setFrame(false);
  auto* logFileRow = new QHBoxLayout;
  logFileRow->addWidget(
      MakeButton(this, IDC_SAVE_LOG_TO_FILE, Caption(IDC_SAVE_LOG_TO_FILE, layout_)));
  logFileRow->addWidget(logFilePath, 1);

  auto* logTag = MakeGroup(this, kDebugLogTagGroup, DebugLogTagGroupTitle, layout_);
  auto* logTagLayout = GroupContents<QHBoxLayout>(logTag);
  QComboBox* tag = MakeSortedCombo(logTag, IDC_LOG_TAG, LogTagItems);
  tag->lineEdit()->setMaxLength(static_cast<int>(kTagFieldCharacters));
  tag->setCompleter(nullptr);  // the typed text is sent as typed
  logTagLayout->addWidget(tag, 1);
  logTagLayout->addWidget(MakeButton(logTag, IDC_TAG_OPEN, Caption(IDC_TAG_OPEN, layout_)));
  logTagLayout->addWidget(MakeButton(logTag, IDC_TAG_CLOSE, Caption(IDC_TAG_CLOSE, layout_)));

  auto* calibration = MakeGroup(this, kDebugCalibrationGroup, DebugCalibrationGroupTitle, layout_);
  // The grid puts the sensor list, the value and the update button on row 0, with the toggle
  // button spanning all three columns of row 1.
  auto* calibrationLayout = GroupContents<QGridLayout>(calibration);
  // The sensor list only shows which sensor is calibrated; nothing reads it.
  auto* sensor = MakeSortedCombo(calibration, IDC_CALIBRATION_SENSOR, CalibrationSensorItems);
  sensor->setEnabled(false);
  calibrationLayout->addWidget(sensor, 0, 0);
  QLineEdit* value = MakeEdit(calibration, IDC_CALIBRATION_VALUE);
  value->setMaxLength(static_cast<int>(kCalibrationValueCharacters));
  calibrationLayout->addWidget(value, 0, 1);
  calibrationLayout->addWidget(
      MakeButton(calibration, IDC_CALIBRATION_UPDATE, Caption(IDC_CALIBRATION_UPDATE, layout_)), 0,
      2);
  calibrationLayout->addWidget(
      MakeButton(calibration, IDC_CALIBRATION_TOGGLE, Caption(IDC_CALIBRATION_TOGGLE, layout_)), 1,
      0, 1, 3, Qt::AlignLeft);
  // Only column 1, the value edit, takes the width left over.
  calibrationLayout->setColumnStretch(1, 1);

  auto* page = new QVBoxLayout(this);
  page->addLayout(consoleRow);
  page->addWidget(logObjects);
  page->addLayout(logFileRow);
  page->addWidget(logTag);
  page->addWidget(calibration);
  page->addStretch(1);

  // Controls listed for this layout are hidden one by one; the calibration group has its own
  // per-layout flag, indexed by the layout's integer value.
  HideForLayout(this, DebugPageHiddenControls, layout_);
  if (DebugCalibrationGroupHidden[static_cast<int>(layout_)])
    calibration->hide();

  // Presses go out as a signal first, so other listeners see them too; the page then acts on its
  // own signal.
  ConnectControlButtons(this, [this](int id) { emit ButtonClicked(id); });
  connect(this, &DlgDebug::ButtonClicked, this, &DlgDebug::RunButton);

  // The console keys work from every control of the page, so every key press
  // on it passes here first.
  installEventFilter(this);
  // filtered_ records exactly these controls, so that eventFilter can tell whether the focused
  // widget has already seen a key press.
  for (QWidget* control : PageControls(this)) {
    control->installEventFilter(this);
    filtered_.insert(control);
  }
}

void DlgDebug::Attach(DeviceSession& session) {
  session_ = &session;
}

// Only the core and adapter boxes name the targets; the GUI box takes no part in any request sent
// from here.
LogTargets DlgDebug::CheckedTargets() const {
  return {FindControl<QCheckBox>(this, IDC_LOG_CORE)->isChecked(),
          FindControl<QCheckBox>(this, IDC_LOG_ADAPTER)->isChecked()};
}

// Every case needs the session, so the check comes before the switch; SaveLogToFile and
// ToggleCalibration dereference session_ without checking it and rely on this.
void DlgDebug::RunButton(int id) {
  if (session_ == nullptr)
    return;
  switch (id) {
    case IDC_UPDATE_LOG_OBJECT:
      UpdateLogObjects(*session_, CheckedTargets());
      break;
    case IDC_SAVE_LOG_TO_FILE:
      SaveLogToFile();
      break;
    case IDC_TAG_OPEN:
    case IDC_TAG_CLOSE: {
      // Whatever the field shows is sent, an item or a typed tag.
      auto* tagField = FindControl<QComboBox>(this, IDC_LOG_TAG);
      const std::u16string tag = ToU16(tagField->currentText());
      // When a character cannot be written, the refusal is shown and the cursor is put on it. For
      // example, a bad character third in the tag has offset 2, so the cursor lands just before
      // it.
      if (const auto unwritable = CheckTagField(tag)) {
        ShowUnwritableCharacter(this, tagField, *unwritable, windowLayout_);
        if (tagField->lineEdit() != nullptr)
          tagField->lineEdit()->setCursorPosition(static_cast<int>(unwritable->offset));
        break;
      }
      // The same request serves both buttons; the last argument is true only for the open button.
      SwitchLogTag(*session_, CheckedTargets(), tag, id == IDC_TAG_OPEN);
      break;
    }
    case IDC_CALIBRATION_UPDATE:
      SendCalibrationValue(*session_,
                           ToU16(FindControl<QLineEdit>(this, IDC_CALIBRATION_VALUE)->text()));
      break;
    case IDC_CALIBRATION_TOGGLE:
      ToggleCalibration();
      break;
    default:
      break;  // the check boxes only hold their state
  }
}

void DlgDebug::SaveLogToFile() {
  // Titled as the button that opens it: the chooser picks where to save.
  const QString chosen = CurrentDialogs().ChooseFileToAppend(
      this, Caption(IDC_SAVE_LOG_TO_FILE, layout_), FromUtf8(DebugLogFileFilter));
  // An empty result means the chooser was cancelled, so the shown path and the session stay as
  // they were.
  if (chosen.isEmpty())
    return;
  const LayoutText* refusal = nullptr;
  switch (ChooseLogFile(*session_, ToU16(chosen))) {
    case LogFileChoice::Set:
      FindControl<QLineEdit>(this, IDC_LOG_FILE_PATH)
          ->setText(FromUtf8(DebugLogFilePathPrefix) + chosen);
      return;
    case LogFileChoice::TooLong:
      refusal = &DebugLogFilePathTooLongMessage;
      break;
    case LogFileChoice::NotRegularFile:
      refusal = &DebugLogFileNotRegularMessage;
      break;
  }
  // The refusal text in the window's layout gets the chosen path put into its placeholder through
  // arg.
  CurrentDialogs().ShowMessage(this, ApplicationName(),
                               FromUtf8(refusal->In(windowLayout_)).arg(chosen));
}

void DlgDebug::ToggleCalibration() {
  // Calls the model's free function, not this member. Its result is the new state: while
  // calibration runs, the button shows the stop caption, and afterwards it shows the layout's
  // caption again.
  const bool on = ::ToggleCalibration(*session_);
  FindControl<QPushButton>(this, IDC_CALIBRATION_TOGGLE)
      ->setText(on ? FromUtf8(DebugCalibrationStopCaption)
                   : Caption(IDC_CALIBRATION_TOGGLE, layout_));
}

void DlgDebug::ShowCalibrationSuccess() {
  calibrationNotices_.Notify([this] {
    // The box is parented to the top-level window rather than to the page.
    CurrentDialogs().ShowMessage(window(), ApplicationName(),
                                 FromUtf8(kCalibrationSucceededMessage));
  });
}

bool DlgDebug::ConsoleKey(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter on any control but the console moves the focus to the update button and is consumed,
    // so the focused button is not pressed.
    if (QApplication::focusWidget() != console_) {
      // Enter never presses a button of this page.
      FindControl<QPushButton>(this, IDC_UPDATE_LOG_OBJECT)->setFocus(Qt::OtherFocusReason);
      return true;
    }
    const std::u16string line = ToU16(console_->text());
    if (const auto unwritable = CheckConsoleLine(line)) {
      // Nothing is sent, logged or remembered; the line stays for mending.
      ShowUnwritableCharacter(this, console_, *unwritable, windowLayout_);
      return false;
    }
    // The field is cleared only when a session exists and SubmitConsoleLine reports that the line
    // was taken; otherwise the text stays.
    if (session_ != nullptr && SubmitConsoleLine(*session_, history_, line))
      console_->clear();
    return false;
  }
  // Up and Down load the previous or next line from the history into the console, even when the
  // focus is on another control. When history has nothing more in that direction, the text is left
  // alone.
  const std::optional<std::u16string> recalled = key == Qt::Key_Up     ? history_.Up()
                                                 : key == Qt::Key_Down ? history_.Down()
                                                                       : std::nullopt;
  if (recalled)
    console_->setText(FromU16(*recalled));
  return false;  // the control gets the key as well
}

bool DlgDebug::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // A key goes to the focused control first; when that control leaves it, the
    // same event goes on to the page. It counts once: where it was first sent.
    QWidget* focus = QApplication::focusWidget();
    // Example: a key on the console is first seen with watched equal to the console and counts. If
    // the console ignores it, it reaches the page with watched equal to this, and is skipped
    // because the console is in filtered_. A focus widget outside filtered_ only ever counts at
    // the page.
    const bool firstDelivery = watched == focus || (watched == this && !filtered_.contains(focus));
    if (firstDelivery && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up ||
                          key == Qt::Key_Down)) {
      // Returning true consumes the key; ConsoleKey does that only for Enter pressed away from the
      // console.
      return ConsoleKey(key);
    }
  }
  return QWidget::eventFilter(watched, event);
}
