/*
 * Builds the protocol adapter page and turns its buttons into model calls. The constructor lays
 * out the protocol radios, the save button, the interface list, the Wi-Fi fields and the package
 * path, then hides what the layout language leaves out. Every numbered button's click is
 * re-emitted as ButtonClicked and handled by RunButton. Until Attach supplies a session, only the
 * file chooser does anything. FillInterfaceList has to run before WriteState, because WriteState
 * keeps an interface index only when the list already holds that item.
 */
#include "views/adapter/DlgAdapter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "models/adapter/adapter_requests.h"
#include "models/adapter/wifi_command.h"
#include "models/upload/package_upload.h"
#include "resources/adapter_page_texts.h"
#include "resources/language_tables.h"
#include "resources/package_texts.h"
#include "session/device_session.h"
#include "views/common/text_refusal.h"
#include "views/common/view_support.h"

using namespace adapter_page;

namespace {

// The position in this array becomes the radio's id in protocolGroup_, so it is also the protocol
// index: index 0 is IDC_PROTO_GREEN_SERVER, which MakeRadioGroup checks first, and index 5 is
// IDC_PROTO_3RD.
constexpr int kProtocolRadios[] = {IDC_PROTO_GREEN_SERVER, IDC_PROTO_SERVER, IDC_PROTO_MASTER,
                                   IDC_PROTO_BIMAWEN,      IDC_PROTO_F800,   IDC_PROTO_3RD};
// The radio buttons whose visibility the defaults file decides.
constexpr int kSwitchableRadios[] = {IDC_PROTO_SERVER, IDC_PROTO_MASTER, IDC_PROTO_BIMAWEN,
                                     IDC_PROTO_F800};

// Looks up the caption stored for control id in the given layout and converts it from UTF-8.
QString Caption(int id, LayoutLanguage layout) {
  return FromUtf8(FindText(AdapterPageTexts, id, layout));
}

}  // namespace

DlgAdapter::DlgAdapter(LayoutLanguage layout, QWidget* parent) : QWidget(parent), layout_(layout) {
  auto* protocolBox = MakeGroup(this, kAdapterProtocolGroup, AdapterProtocolGroupTitle, layout);
  auto* protocolLayout = GroupContents<QVBoxLayout>(protocolBox);
  // Each radio's group id is its index in kProtocolRadios, and checkedId() reports that index.
  protocolGroup_ = MakeRadioGroup(protocolBox, protocolLayout, kProtocolRadios,
                                  [layout](int id) { return Caption(id, layout); });
  // The save button sits outside the protocol box; the page layout places it directly under the
  // box.
  save_ = MakeButton(this, IDC_SAVE, Caption(IDC_SAVE, layout));

  auto* interfaceBox = MakeGroup(this, kAdapterInterfaceGroup, AdapterInterfaceGroupTitle, layout);
  auto* interfaceLayout = GroupContents<QGridLayout>(interfaceBox);
  // The list starts empty; FillInterfaceList fills it later.
  interfaceList_ = MakeList(interfaceBox, IDC_INTERFACE);
  interfaceLayout->addWidget(
      MakeLabel(interfaceBox, interfaceList_, IDC_INTERFACE, Caption(IDC_INTERFACE, layout)), 0, 0);
  interfaceLayout->addWidget(interfaceList_, 0, 1);
  interfaceLayout->setColumnStretch(1, 1);

  auto* wifiBox = MakeGroup(this, kAdapterWifiGroup, AdapterWifiGroupTitle, layout);
  auto* wifiLayout = GroupContents<QGridLayout>(wifiBox);
  auto* ssid = wifiNetworkName_ = MakeEdit(wifiBox, IDC_WIFI_SSID);
  auto* password = wifiPassword_ = MakeEdit(wifiBox, IDC_WIFI_PASSWORD);
  auto* encryption = wifiEncryptionType_ = MakeList(wifiBox, IDC_WIFI_ENCRYPTION);
  // The layout's list is sorted, so the types go in in alphabetical order.
  std::vector<std::string> types(std::begin(WifiEncryptionTypeItems),
                                 std::end(WifiEncryptionTypeItems));
  std::sort(types.begin(), types.end());
  for (const std::string& type : types)
    encryption->addItem(QString::fromStdString(type));
  // No type is selected, so currentText() stays empty until the user picks one, and an empty
  // encryption type reaches BuildWifiCommandLine.
  encryption->setCurrentIndex(-1);
  wifiLayout->addWidget(MakeLabel(wifiBox, ssid, IDC_WIFI_SSID, Caption(IDC_WIFI_SSID, layout)), 0,
                        0);
  wifiLayout->addWidget(ssid, 0, 1);
  wifiLayout->addWidget(
      MakeLabel(wifiBox, password, IDC_WIFI_PASSWORD, Caption(IDC_WIFI_PASSWORD, layout)), 1, 0);
  wifiLayout->addWidget(password, 1, 1);
  wifiLayout->addWidget(
      MakeLabel(wifiBox, encryption, IDC_WIFI_ENCRYPTION, Caption(IDC_WIFI_ENCRYPTION, layout)), 2,
      0);
  wifiLayout->addWidget(encryption, 2, 1);
  wifiLayout->addWidget(MakeButton(wifiBox, IDC_WIFI_CONNECT, Caption(IDC_WIFI_CONNECT, layout)), 3,
                        1, Qt::AlignLeft);
  wifiLayout->setColumnStretch(1, 1);

  // This layout has no parent until page->addLayout takes it below.
  auto* packageLayout = new QGridLayout;
  auto* packagePath = packagePath_ = MakeEdit(this, IDC_APP_FILE);
  packageLayout->addWidget(
      MakeLabel(this, packagePath, IDC_APP_FILE, Caption(IDC_APP_FILE, layout)), 0, 0);
  packageLayout->addWidget(packagePath, 0, 1, 1, 2);
  packageLayout->addWidget(
      MakeButton(this, IDC_SELECT_APP_FILE, Caption(IDC_SELECT_APP_FILE, layout)), 1, 1);
  packageLayout->addWidget(
      MakeButton(this, IDC_UPDATE_APP_FILE, Caption(IDC_UPDATE_APP_FILE, layout)), 1, 2);
  packageLayout->setColumnStretch(1, 1);
  packageLayout->setColumnStretch(2, 1);

  auto* page = new QVBoxLayout(this);
  page->addWidget(protocolBox);
  page->addWidget(save_, 0, Qt::AlignLeft);
  page->addWidget(interfaceBox);
  page->addWidget(wifiBox);
  page->addLayout(packageLayout);
  page->addStretch(1);

  // What this layout leaves out: the controls with their labels, and whole groups.
  HideForLayout(this, AdapterPageHiddenControls, layout);
  // The layout language's enum value indexes the per-layout hidden-group arrays.
  const int layoutIndex = static_cast<int>(layout);
  if (AdapterInterfaceGroupHidden[layoutIndex])
    interfaceBox->hide();
  if (AdapterWifiGroupHidden[layoutIndex])
    wifiBox->hide();

  // Radios are numbered buttons too, so clicking one also emits ButtonClicked. RunButton's switch
  // sends their ids to default and ignores them.
  ConnectControlButtons(this, [this](int id) { emit ButtonClicked(id); });
  connect(this, &DlgAdapter::ButtonClicked, this, &DlgAdapter::RunButton);
  // Return or Enter in any control moves the focus to save_ and is consumed there, so the key
  // triggers nothing by itself.
  MoveFocusOnEnter(this, save_);
}

void DlgAdapter::Attach(DeviceSession& session) {
  session_ = &session;
}

// Choosing a file only fills packagePath_, so it runs before the session check; every other button
// needs an attached session.
void DlgAdapter::RunButton(int id) {
  if (id == IDC_SELECT_APP_FILE) {
    ChooseFileInto(this, packagePath_, FromUtf8(kPackageFileFilter));
    return;
  }
  if (session_ == nullptr)
    return;
  switch (id) {
    case IDC_SAVE:
      // Both values can be -1 when nothing is checked or selected, and they are passed on
      // unchanged. The counter belongs to the page, so its value carries over from one save to the
      // next.
      SaveAdaptationProto(*session_, protocolGroup_->checkedId(), interfaceList_->currentIndex(),
                          protocolCounter_);
      break;
    case IDC_WIFI_CONNECT: {
      // The fields are in WifiFields order: network name, encryption type, password.
      const WifiFields fields{ToU16(wifiNetworkName_->text()),
                              ToU16(wifiEncryptionType_->currentText()),
                              ToU16(wifiPassword_->text())};
      // If a character cannot be written, the message names it, the focus moves to the field it
      // came from, and ConnectWifi is not called.
      if (const WifiCommandLine built = BuildWifiCommandLine(fields); built.unwritable) {
        // The inner static_cast gives both branches the common type QWidget*, which a QLineEdit*
        // and a QComboBox* would not have.
        QWidget* field = built.unwritableField == WifiField::NetworkName ? wifiNetworkName_
                         : built.unwritableField == WifiField::Password
                             ? static_cast<QWidget*>(wifiPassword_)
                             : wifiEncryptionType_;
        ShowUnwritableCharacter(this, field, *built.unwritable, layout_);
        break;
      }
      ConnectWifi(*session_, fields, layout_);
      break;
    }
    case IDC_UPDATE_APP_FILE:
      // The path goes as typed, converted to UTF-16; packageCounter_ is kept separate from
      // protocolCounter_.
      UploadPackage(*session_, kApplicationPackage, ToU16(packagePath_->text()), packageCounter_);
      break;
    default:
      break;
  }
}

// Clearing first means a second call replaces the items rather than adding to them.
void DlgAdapter::FillInterfaceList(int languageIndex) {
  interfaceList_->clear();
  if (languageIndex < 0 || languageIndex >= kLanguageCount)
    return;
  for (const char* item : InterfaceItems[languageIndex])
    interfaceList_->addItem(FromUtf8(item));
  interfaceList_->setCurrentIndex(0);
}

void DlgAdapter::WriteState(const AdapterPageState& state) {
  // button() returns null for an id without a radio, for example -1 or 6, and then the else branch
  // clears every radio.
  if (QAbstractButton* radio = protocolGroup_->button(state.protocolIndex)) {
    radio->setChecked(true);
  } else {
    // An exclusive group never lets its last checked button go.
    protocolGroup_->setExclusive(false);
    for (QAbstractButton* button : protocolGroup_->buttons())
      button->setChecked(false);
    // Exclusivity is restored so that the user's clicks again keep only one radio checked.
    protocolGroup_->setExclusive(true);
  }

  // With the two interface items, index 1 is selected, while index 2 or -1 leaves the list with no
  // selection.
  const bool listHasItem =
      state.interfaceIndex >= 0 && state.interfaceIndex < interfaceList_->count();
  interfaceList_->setCurrentIndex(listHasItem ? state.interfaceIndex : -1);

  // Only the four switchable radios are consulted, so map entries for other ids have no effect.
  for (int id : kSwitchableRadios) {
    const auto visibility = state.radioVisibility.find(id);
    if (visibility == state.radioVisibility.end())
      continue;
    FindControl<QRadioButton>(this, id)->setVisible(visibility->second);
  }
}

AdapterPageState DlgAdapter::ReadState() const {
  AdapterPageState state;
  state.protocolIndex = protocolGroup_->checkedId();
  state.interfaceIndex = interfaceList_->currentIndex();
  for (int id : kSwitchableRadios) {
    // isHidden reports only an explicit hide, such as one from HideForLayout or WriteState, so the
    // result is right even before the page is shown, when isVisible would be false for every
    // radio.
    state.radioVisibility[id] = !FindControl<QRadioButton>(this, id)->isHidden();
  }
  return state;
}
