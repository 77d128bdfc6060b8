#include "views/config/DlgNormal.h"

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
#include <string_view>
#include <vector>

#include "models/common/text_check.h"
#include "models/config/config_dump.h"
#include "models/config/config_validation.h"
#include "models/config/set_config_request.h"
#include "resources/config_page_texts.h"
#include "resources/language_tables.h"
#include "session/device_session.h"
#include "views/common/dialogs.h"
#include "views/common/view_support.h"

using namespace config_page;

namespace {

// The fields of the page and the ConfigForm value each one holds. A limit of
// 0 leaves the edit box unlimited (1073 is only ever written by the program).
struct TextField {
  int id;
  std::u16string ConfigForm::*value;
  int maxChars;
  bool digitsOnly;
};
constexpr TextField kTextFields[] = {
    {IDC_SERVER_IP, &ConfigForm::serverIp, kAddressFieldChars, false},
    {IDC_SERVER_PORT, &ConfigForm::serverPort, kPortFieldChars, true},
    {IDC_DEVICE_IP, &ConfigForm::deviceIp, kAddressFieldChars, false},
    {IDC_NETMASK, &ConfigForm::netmask, kAddressFieldChars, false},
    {IDC_GATEWAY, &ConfigForm::gateway, kAddressFieldChars, false},
    {IDC_DNS1, &ConfigForm::dns1, kAddressFieldChars, false},
    {IDC_DNS2, &ConfigForm::dns2, kAddressFieldChars, false},
    {IDC_DEVICE_NAME, &ConfigForm::deviceName, kParameterFieldChars, false},
    {IDC_VOLUME, &ConfigForm::volume, kParameterFieldChars, true},
    {IDC_LOW_POWER_TRIGGER_TIME, &ConfigForm::lowPowerTriggerTime, kParameterFieldChars, true},
    {IDC_NAME_DISPLAY_KEEP_TIME, &ConfigForm::nameDisplayKeepTime, kParameterFieldChars, true},
    {IDC_IC_READ_TYPE, &ConfigForm::icReadType, kParameterFieldChars, true},
    {IDC_TEMP_WARNING_VALUE, &ConfigForm::tempWarningValue, kParameterFieldChars, false},
    {IDC_RECORD_URL, &ConfigForm::recordUrl, kLongFieldChars, false},
    {IDC_MASK_PROMPT, &ConfigForm::maskPrompt, 0, false},
};

struct CheckField {
  int id;
  bool ConfigForm::*value;
};
constexpr CheckField kCheckFields[] = {
    {IDC_AUTO_IP, &ConfigForm::autoIp},
    {IDC_STATIC_IP, &ConfigForm::staticIp},
    {IDC_RESET_DEVICE, &ConfigForm::resetDevice},
    {IDC_PREVENT_DEMOLITION, &ConfigForm::preventDemolition},
    {IDC_FIRE_ALARM, &ConfigForm::fireAlarm},
    {IDC_LOW_POWER, &ConfigForm::lowPower},
    {IDC_RECORD_WITHOUT_IMAGE, &ConfigForm::recordWithoutImage},
    {IDC_IC_PASS_RECORD, &ConfigForm::icPassRecord},
    {IDC_PASS_RECORD_SWITCH, &ConfigForm::passRecordSwitch},
    {IDC_RECOGNITION_SWITCH, &ConfigForm::recognitionSwitch},
    {IDC_REGISTER_CODE_SWITCH, &ConfigForm::registerCodeSwitch},
    {IDC_MASK_FLAG, &ConfigForm::maskFlag},
    {IDC_SET_CONFIG_BY_QR, &ConfigForm::setConfigByQr},
};

struct ListField {
  int id;
  int ConfigForm::*index;
};
constexpr ListField kListFields[] = {
    {IDC_LIVE_DETECTION, &ConfigForm::liveDetectionIndex},
    {IDC_STRANGER_ALERT, &ConfigForm::strangerAlertIndex},
    {IDC_TIMEZONE, &ConfigForm::timezoneIndex},
    {IDC_RECORD_IMAGE_TYPE, &ConfigForm::recordImageTypeIndex},
    {IDC_OPEN_DOOR_TYPE, &ConfigForm::openDoorTypeIndex},
};

constexpr int kButtonIds[] = {
    IDC_SAVE_CONFIG, IDC_SET_CONFIG, IDC_REBOOT,     IDC_GET_MAC,
    IDC_GET_UUID,    IDC_GET_SS_SN,  IDC_GET_CONFIG, IDC_UPDATE_CONFIG,
};

// The check boxes of the function group, in caption-table order.
constexpr int kFunctionCheckBoxIds[] = {
    IDC_RESET_DEVICE,       IDC_PREVENT_DEMOLITION,   IDC_FIRE_ALARM,
    IDC_LOW_POWER,          IDC_RECORD_WITHOUT_IMAGE, IDC_IC_PASS_RECORD,
    IDC_PASS_RECORD_SWITCH, IDC_RECOGNITION_SWITCH,   IDC_REGISTER_CODE_SWITCH,
    IDC_MASK_FLAG,          IDC_SET_CONFIG_BY_QR,
};
constexpr int kFunctionGridColumns = 2;
constexpr int kDebugGridColumns = 2;

// The field each check's message is about: once the user has read the
// message, the focus goes there.
struct MessageField {
  const char* message;
  int id;
};
constexpr MessageField kValidationMessageFields[] = {
    {kInvalidServerPort, IDC_SERVER_PORT},
    {kInvalidDeviceIp, IDC_DEVICE_IP},
    {kInvalidGateway, IDC_GATEWAY},
    {kInvalidNetmask, IDC_NETMASK},
    {kInvalidDns1, IDC_DNS1},
    {kInvalidDns2, IDC_DNS2},
    {kInvalidDeviceName, IDC_DEVICE_NAME},
    {kInvalidVolume, IDC_VOLUME},
    {kInvalidLowPowerTriggerTime, IDC_LOW_POWER_TRIGGER_TIME},
    {kInvalidNameDisplayKeepTime, IDC_NAME_DISPLAY_KEEP_TIME},
    {kInvalidIcDeviceType, IDC_IC_READ_TYPE},
    {kInvalidOpenDoorType, IDC_OPEN_DOOR_TYPE},
    {kInvalidTempWarningValue, IDC_TEMP_WARNING_VALUE},
};

// However narrow the page gets, lists show at least this many characters and
// leave the rest to the popup, so the long English open door types do not hold
// the page (and the log pane beside it) wide.
constexpr int kListVisibleChars = 10;

template <size_t N>
void InsertItems(QComboBox* list, const char* const (&items)[N]) {
  for (size_t i = 0; i < N; ++i)
    list->insertItem(static_cast<int>(i), FromUtf8(items[i]));
}

}  // namespace

DlgNormal::DlgNormal(LayoutLanguage layout, QWidget* parent) : QWidget(parent), layout_(layout) {
  CreateControls();
  ArrangeControls();
  HideWhatTheLayoutHides();
  ConnectBehaviour();
}

LayoutLanguage DlgNormal::Layout() const {
  return layout_;
}

void DlgNormal::CreateControls() {
  // A long label takes two lines rather than holding the page wide when the
  // log pane is given more room.
  auto label = [this](int id, QWidget* buddy) {
    labels_[id] = MakeWrappingLabel(this, buddy, id, FromUtf8(FindText(FieldLabels, id, layout_)));
  };

  for (const TextField& field : kTextFields) {
    QLineEdit* edit = MakeEdit(this, field.id);
    if (field.digitsOnly)
      MakeDigitsOnly(edit);
    if (field.maxChars > 0)
      edit->setMaxLength(field.maxChars);
    label(field.id, edit);
    edits_[field.id] = edit;
  }

  for (const CheckField& field : kCheckFields) {
    checkBoxes_[field.id] =
        MakeCheckBox(this, field.id, FromUtf8(FindText(ControlCaptions, field.id, layout_)));
  }

  for (const ListField& field : kListFields) {
    QComboBox* list = MakeShortList(this, field.id, kListVisibleChars);
    label(field.id, list);
    lists_[field.id] = list;
  }

  // The open door type takes an item or a short typed number. Typed text must
  // never turn into an item, and no completion may rewrite what is typed.
  QComboBox* openDoorType = lists_.at(IDC_OPEN_DOOR_TYPE);
  MakeEditable(openDoorType);
  openDoorType->setInsertPolicy(QComboBox::NoInsert);
  openDoorType->setCompleter(nullptr);
  openDoorType->lineEdit()->setMaxLength(kLongFieldChars);

  // The time zones come with the page, not with the language; nothing is
  // selected until the defaults file or the user picks one.
  QComboBox* timezone = lists_.at(IDC_TIMEZONE);
  InsertItems(timezone, TimezoneItems);
  timezone->setCurrentIndex(kNoSelection);

  for (int id : kButtonIds) {
    buttons_[id] = MakeButton(this, id, FromUtf8(FindText(ControlCaptions, id, layout_)));
  }
  ConnectControlButtons(this, kButtonIds, [this](int id) { emit ButtonClicked(id); });
}

QLabel* DlgNormal::Label(int id) const {
  auto found = labels_.find(id);
  return found == labels_.end() ? nullptr : found->second;
}

QGroupBox* DlgNormal::MakeGroup(const char* key) {
  return ::MakeGroup(this, key, FromUtf8(FindGroupTitle(key, layout_)));
}

bool DlgNormal::HiddenInLayout(int id) const {
  return IsHidden(LayoutVisibility, id, layout_);
}

void DlgNormal::ArrangeControls() {
  const bool japanese = layout_ == LayoutLanguage::Japanese;

  // Labels beside their fields in a grid rather than a form layout: a form
  // layout keeps every label on one line, a grid lets a long label wrap when
  // the log pane takes more room.
  auto makeFieldGrid = [](QGroupBox* group) {
    auto* grid = GroupContents<QGridLayout>(group);
    grid->setColumnStretch(1, 1);
    return grid;
  };
  auto addRow = [this](QGroupBox* group, QGridLayout* grid, int id) {
    QWidget* field = edits_.count(id) ? static_cast<QWidget*>(edits_.at(id)) : lists_.at(id);
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    grid->addWidget(Label(id), row, 0);
    grid->addWidget(field, row, 1);
    groupMembers_[group].push_back(id);
  };
  // Controls a layout hides go last, so they leave no hole in a grid.
  auto visibleFirst = [this](std::vector<int> ordered) {
    std::stable_partition(ordered.begin(), ordered.end(),
                          [this](int id) { return !HiddenInLayout(id); });
    return ordered;
  };
  auto addGrid = [](QGridLayout* grid, const std::vector<QWidget*>& widgets, int columns) {
    for (size_t i = 0; i < widgets.size(); ++i) {
      grid->addWidget(widgets[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
  };

  QGroupBox* server = MakeGroup(kGroupServer);
  auto* serverForm = makeFieldGrid(server);
  addRow(server, serverForm, IDC_SERVER_IP);
  addRow(server, serverForm, IDC_SERVER_PORT);

  QGroupBox* network = MakeGroup(kGroupNetwork);
  auto* networkForm = makeFieldGrid(network);
  auto* addressMode = new QHBoxLayout;
  addressMode->addWidget(checkBoxes_.at(IDC_AUTO_IP));
  addressMode->addWidget(checkBoxes_.at(IDC_STATIC_IP));
  addressMode->addStretch();
  networkForm->addLayout(addressMode, 0, 0, 1, 2);
  groupMembers_[network] = {IDC_AUTO_IP, IDC_STATIC_IP};
  for (int id : kNetworkFieldIds)
    addRow(network, networkForm, id);

  // The terminal name heads the function group, except in the Japanese layout,
  // where it heads the parameters.
  QGroupBox* functions = MakeGroup(kGroupFunctions);
  auto* functionsColumn = GroupContents<QVBoxLayout>(functions);
  QGroupBox* parameters = MakeGroup(kGroupParameters);
  auto* parametersForm = makeFieldGrid(parameters);
  if (japanese) {
    addRow(parameters, parametersForm, IDC_DEVICE_NAME);
  } else {
    auto* nameForm = new QGridLayout;
    nameForm->setColumnStretch(1, 1);
    addRow(functions, nameForm, IDC_DEVICE_NAME);
    functionsColumn->addLayout(nameForm);
  }
  auto* functionGrid = new QGridLayout;
  std::vector<QWidget*> functionBoxes;
  for (int id : visibleFirst(
           std::vector<int>(std::begin(kFunctionCheckBoxIds), std::end(kFunctionCheckBoxIds)))) {
    functionBoxes.push_back(checkBoxes_.at(id));
    groupMembers_[functions].push_back(id);
  }
  addGrid(functionGrid, functionBoxes, kFunctionGridColumns);
  functionsColumn->addLayout(functionGrid);

  for (int id : {IDC_VOLUME, IDC_LIVE_DETECTION, IDC_STRANGER_ALERT, IDC_LOW_POWER_TRIGGER_TIME,
                 IDC_NAME_DISPLAY_KEEP_TIME, IDC_IC_READ_TYPE, IDC_TIMEZONE, IDC_TEMP_WARNING_VALUE,
                 IDC_RECORD_IMAGE_TYPE, IDC_OPEN_DOOR_TYPE, IDC_MASK_PROMPT}) {
    addRow(parameters, parametersForm, id);
  }

  // Button 1074 joins the terminal buttons in the Japanese layout; elsewhere it
  // stands (hidden) beside 1018 and 1017.
  QGroupBox* debug = MakeGroup(kGroupDebug);
  auto* debugGrid = GroupContents<QGridLayout>(debug);
  std::vector<QWidget*> debugButtons;
  std::vector<int> debugIds = {IDC_GET_MAC, IDC_GET_UUID, IDC_GET_SS_SN, IDC_GET_CONFIG,
                               IDC_UPDATE_CONFIG};
  if (japanese)
    debugIds.push_back(IDC_SET_CONFIG);
  for (int id : visibleFirst(debugIds)) {
    debugButtons.push_back(buttons_.at(id));
    groupMembers_[debug].push_back(id);
  }
  addGrid(debugGrid, debugButtons, kDebugGridColumns);

  QGroupBox* outsideSystem = MakeGroup(kGroupOutsideSystem);
  auto* outsideSystemForm = makeFieldGrid(outsideSystem);
  addRow(outsideSystem, outsideSystemForm, IDC_RECORD_URL);

  auto* pageButtons = new QHBoxLayout;
  pageButtons->addWidget(buttons_.at(IDC_SAVE_CONFIG));
  pageButtons->addWidget(buttons_.at(IDC_REBOOT));
  if (!japanese)
    pageButtons->addWidget(buttons_.at(IDC_SET_CONFIG));
  pageButtons->addStretch();

  auto* leftColumn = new QVBoxLayout;
  leftColumn->addWidget(server);
  leftColumn->addWidget(network);
  leftColumn->addWidget(functions);
  leftColumn->addStretch();
  auto* rightColumn = new QVBoxLayout;
  rightColumn->addWidget(parameters);
  rightColumn->addWidget(debug);
  rightColumn->addWidget(outsideSystem);
  rightColumn->addStretch();

  auto* columns = new QHBoxLayout;
  columns->addLayout(leftColumn, 1);
  columns->addLayout(rightColumn, 1);
  // The page buttons follow the form directly; what height is left stays below them.
  auto* page = new QVBoxLayout(this);
  page->addLayout(columns);
  page->addLayout(pageButtons);
  page->addStretch(1);
}

void DlgNormal::HideWhatTheLayoutHides() {
  HideForLayout(this, LayoutVisibility, layout_);
  for (const auto& [group, members] : groupMembers_) {
    const bool allHidden =
        !members.empty() &&
        std::all_of(members.begin(), members.end(), [this](int id) { return HiddenInLayout(id); });
    if (allHidden)
      group->hide();
  }
}

void DlgNormal::FillOptionLists(int languageIndex) {
  if (languageIndex < 0 || languageIndex >= kLanguageCount)
    return;
  QComboBox* strangerAlert = lists_.at(IDC_STRANGER_ALERT);
  InsertItems(strangerAlert, StrangerAlertItems[languageIndex]);
  strangerAlert->setCurrentIndex(0);
  QComboBox* liveDetection = lists_.at(IDC_LIVE_DETECTION);
  InsertItems(liveDetection, LiveDetectionItems[languageIndex]);
  liveDetection->setCurrentIndex(0);
  QComboBox* recordImageType = lists_.at(IDC_RECORD_IMAGE_TYPE);
  InsertItems(recordImageType, RecordImageTypeItems[languageIndex]);
  recordImageType->setCurrentIndex(0);
  QComboBox* openDoorType = lists_.at(IDC_OPEN_DOOR_TYPE);
  InsertItems(openDoorType, OpenDoorTypeItems[languageIndex]);
  openDoorType->setCurrentIndex(kNoSelection);
}

void DlgNormal::WriteForm(const ConfigForm& form) {
  for (const TextField& field : kTextFields) {
    edits_.at(field.id)->setText(FromU16(form.*field.value));
  }
  for (const CheckField& field : kCheckFields) {
    checkBoxes_.at(field.id)->setChecked(form.*field.value);
  }

  // The extra live-detection items follow the four of the start-up fill.
  QComboBox* liveDetection = lists_.at(IDC_LIVE_DETECTION);
  if (form.liveDetectionDebugItems && liveDetection->count() == kLiveDetectionItemCount) {
    for (int i = 0; i < kLiveDetectionItemCountWithDebug - kLiveDetectionItemCount; ++i) {
      liveDetection->insertItem(kLiveDetectionItemCount + i, FromUtf8(LiveDetectionDebugItems[i]));
    }
  }

  for (const ListField& field : kListFields) {
    QComboBox* list = lists_.at(field.id);
    const int index = form.*field.index;
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : kNoSelection);
  }
  // Selecting an item puts its text into the edit box (and no selection
  // empties it); a typed or parsed text different from that goes in on top,
  // leaving the selection as it is.
  QComboBox* openDoorType = lists_.at(IDC_OPEN_DOOR_TYPE);
  const QString openDoorTypeText = FromU16(form.openDoorTypeText);
  if (openDoorType->currentText() != openDoorTypeText)
    openDoorType->setEditText(openDoorTypeText);

  for (const auto& [id, edit] : edits_)
    edit->setEnabled(form.Enabled(id));
  for (const auto& [id, checkBox] : checkBoxes_)
    checkBox->setEnabled(form.Enabled(id));
  for (const auto& [id, list] : lists_)
    list->setEnabled(form.Enabled(id));
}

ConfigForm DlgNormal::ReadForm() const {
  ConfigForm form;
  for (const TextField& field : kTextFields)
    form.*field.value = ToU16(edits_.at(field.id)->text());
  for (const CheckField& field : kCheckFields) {
    form.*field.value = checkBoxes_.at(field.id)->isChecked();
  }
  for (const ListField& field : kListFields)
    form.*field.index = lists_.at(field.id)->currentIndex();
  form.openDoorTypeText = ToU16(lists_.at(IDC_OPEN_DOOR_TYPE)->currentText());
  form.liveDetectionDebugItems =
      lists_.at(IDC_LIVE_DETECTION)->count() >= kLiveDetectionItemCountWithDebug;

  // Only a field's own state counts, not that of the window around the page.
  auto readEnabled = [this, &form](int id, const QWidget* control) {
    form.SetEnabled(id, control->isEnabledTo(this));
  };
  for (const auto& [id, edit] : edits_)
    readEnabled(id, edit);
  for (const auto& [id, checkBox] : checkBoxes_)
    readEnabled(id, checkBox);
  for (const auto& [id, list] : lists_)
    readEnabled(id, list);
  return form;
}

QPushButton* DlgNormal::Button(int id) const {
  auto found = buttons_.find(id);
  return found == buttons_.end() ? nullptr : found->second;
}

void DlgNormal::Attach(DeviceSession& session, int simpleMode, std::string defaultsPath) {
  session_ = &session;
  simpleMode_ = simpleMode;
  defaultsPath_ = std::move(defaultsPath);
}

void DlgNormal::ConnectBehaviour() {
  connect(this, &DlgNormal::ButtonClicked, this, &DlgNormal::RunButton);
  // Qt has already turned the box over when clicked arrives.
  connect(checkBoxes_.at(IDC_AUTO_IP), &QCheckBox::clicked, this, &DlgNormal::ClickAutoIp);
  connect(checkBoxes_.at(IDC_STATIC_IP), &QCheckBox::clicked, this, &DlgNormal::ClickStaticIp);

  // Typing into the open door type's edit box leaves no item selected unless
  // the text is still the selected item's, so a typed text is read as typed.
  QComboBox* openDoorType = lists_.at(IDC_OPEN_DOOR_TYPE);
  connect(openDoorType->lineEdit(), &QLineEdit::textEdited, this,
          [openDoorType](const QString& text) {
            const int index = openDoorType->currentIndex();
            if (index < 0 || openDoorType->itemText(index) == text)
              return;
            QLineEdit* edit = openDoorType->lineEdit();
            const int cursor = edit->cursorPosition();
            const QSignalBlocker quiet(openDoorType);
            openDoorType->setCurrentIndex(kNoSelection);
            openDoorType->setEditText(text);
            edit->setCursorPosition(cursor);
          });

  // Enter on any control of the page only moves the focus to "save config".
  MoveFocusOnEnter(this, buttons_.at(IDC_SAVE_CONFIG));
}

void DlgNormal::ClickAutoIp() {
  ConfigForm form = ReadForm();
  ApplyAddressMode(form);
  WriteForm(form);
}

void DlgNormal::ClickStaticIp() {
  ConfigForm form = ReadForm();
  form.autoIp = !form.staticIp;
  ApplyAddressMode(form);
  WriteForm(form);
}

void DlgNormal::RunButton(int id) {
  if (session_ == nullptr)
    return;
  switch (id) {
    case IDC_SAVE_CONFIG:
      SaveConfig();
      break;
    case IDC_SET_CONFIG:
      SetConfig();
      break;
    case IDC_REBOOT:
      SendTerminalCommand(*session_, kCommandReboot, commandCounters_.reboot);
      break;
    case IDC_GET_MAC:
      SendTerminalCommand(*session_, kCommandReadMac, commandCounters_.mac);
      break;
    case IDC_GET_UUID:
      SendTerminalCommand(*session_, kCommandReadUuid, commandCounters_.uuid);
      break;
    case IDC_GET_SS_SN:
      SendTerminalCommand(*session_, kCommandReadSsSn, commandCounters_.serialNumber);
      break;
    case IDC_GET_CONFIG:
      SendTerminalCommand(*session_, kCommandReadConfig, commandCounters_.dump);
      break;
    case IDC_UPDATE_CONFIG:
      RequestConfigDump(*session_, commandCounters_);
      break;
    default:
      break;
  }
}

void DlgNormal::ShowMessage(const char* text) {
  CurrentDialogs().ShowMessage(this, ApplicationName(), FromUtf8(text));
  FocusFieldOf(text);
}

void DlgNormal::FocusFieldOf(const char* message) {
  if (message == nullptr)
    return;
  const auto found = std::find_if(
      std::begin(kValidationMessageFields), std::end(kValidationMessageFields),
      [message](const MessageField& entry) { return std::string_view(entry.message) == message; });
  if (found != std::end(kValidationMessageFields))
    FocusField(found->id);
}

void DlgNormal::FocusField(int id) {
  // The whole text is selected, so the user can type the value anew.
  QLineEdit* edit = nullptr;
  if (auto list = lists_.find(id); list != lists_.end()) {
    list->second->setFocus(Qt::OtherFocusReason);
    edit = list->second->lineEdit();
  } else if (auto text = edits_.find(id); text != edits_.end()) {
    edit = text->second;
    edit->setFocus(Qt::OtherFocusReason);
  }
  if (edit != nullptr)
    edit->selectAll();
}

void DlgNormal::ShowRefusal(const ValidationOutcome& outcome) {
  if (!outcome.unwritable) {
    ShowMessage(outcome.message);
    return;
  }
  CurrentDialogs().ShowMessage(
      this, ApplicationName(),
      FromUtf8(UnwritableCharacterMessage(*outcome.unwritable, layout_).c_str()));
  FocusField(outcome.unwritableField);
}

void DlgNormal::SaveConfig() {
  if (session_ == nullptr)
    return;
  const ConfigForm form = ReadForm();
  const ValidationOutcome outcome = ValidateConfigForm(form, simpleMode_ != 0);
  if (!outcome.Passed()) {
    ShowRefusal(outcome);
    return;
  }
  JsonPtr request =
      BuildSetConfigRequest(form, *outcome.values, simpleMode_ != 0, setConfigCounter_);
  if (request)
    SendRequest(*session_, request.get());
}

void DlgNormal::SetConfig() {
  const ConfigForm form = ReadForm();
  const ValidationOutcome outcome = ValidateConfigForm(form, simpleMode_ != 0);
  if (!outcome.Passed()) {
    ShowRefusal(outcome);
    return;
  }
  ShowMessage(StoreFormDefaults(form, *outcome.values, defaultsPath_));
}

void DlgNormal::ApplyDump(const std::string& text) {
  ConfigForm form = ReadForm();
  ApplyConfigDump(text, form);
  WriteForm(form);
}
