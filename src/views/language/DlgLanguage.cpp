/*
 * Builds the language page: three language slots as radio buttons in one button group, a save
 * button, and a resource package path with select and upload buttons. Clicks are emitted as
 * ButtonClicked and handled by RunButton. Choosing a file works at any time, while save and upload
 * need the session given by Attach. WriteState and ReadState move the checked slot and the slot
 * captions between the page and a LanguagePageState.
 */
#include "views/language/DlgLanguage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

#include "views/common/view_support.h"
#include "models/language/language_request.h"
#include "models/upload/package_upload.h"
#include "resources/language_page_texts.h"
#include "resources/package_texts.h"
#include "session/device_session.h"

using namespace language_page;

namespace {

// WriteState asks the group for buttons 0, 1 and 2, so the group IDs match the positions in this
// array.
constexpr int kSlotRadios[] = {IDC_SLOT_1, IDC_SLOT_2, IDC_SLOT_3};

QString Caption(int id, LayoutLanguage layout) {
  return FromUtf8(FindText(LanguagePageTexts, id, layout));
}

}  // namespace

DlgLanguage::DlgLanguage(LayoutLanguage layout, QWidget* parent)
    : QWidget(parent), layout_(LanguagePageLayout(layout)) {
  auto* slotLayout = new QVBoxLayout;
  slotGroup_ = MakeRadioGroup(this, slotLayout, kSlotRadios,
                              [this](int id) { return Caption(id, layout_); });

  QLineEdit* packagePath = packagePath_ = MakeEdit(this, IDC_UI_FILE);
  QLabel* packageLabel = MakeLabel(this, packagePath, IDC_UI_FILE, Caption(IDC_UI_FILE, layout_));
  auto* package = new QGridLayout;
  package->addWidget(packageLabel, 0, 0);
  package->addWidget(packagePath, 0, 1, 1, 2);
  package->addWidget(MakeButton(this, IDC_SELECT_UI_FILE, Caption(IDC_SELECT_UI_FILE, layout_)), 1,
                     1);
  package->addWidget(MakeButton(this, IDC_UPDATE_UI_FILE, Caption(IDC_UPDATE_UI_FILE, layout_)), 1,
                     2);
  package->setColumnStretch(1, 1);
  package->setColumnStretch(2, 1);

  auto* page = new QVBoxLayout(this);
  page->addLayout(slotLayout);
  QPushButton* save = MakeButton(this, IDC_SAVE, Caption(IDC_SAVE, layout_));
  page->addWidget(save, 0, Qt::AlignLeft);
  page->addSpacing(12);
  page->addLayout(package);
  page->addStretch(1);

  ConnectControlButtons(this, [this](int id) { emit ButtonClicked(id); });
  connect(this, &DlgLanguage::ButtonClicked, this, &DlgLanguage::RunButton);
  // Enter anywhere on the page moves the focus to the save button.
  MoveFocusOnEnter(this, save);
}

void DlgLanguage::Attach(DeviceSession& session) {
  session_ = &session;
}

void DlgLanguage::RunButton(int id) {
  // Choosing a file only fills the path field, so it works before Attach.
  if (id == IDC_SELECT_UI_FILE) {
    ChooseFileInto(this, packagePath_, FromUtf8(kPackageFileFilter));
    return;
  }
  if (session_ == nullptr)
    return;
  if (id == IDC_SAVE)
    SaveLanguage(*session_, slotGroup_->checkedId(), languageCounter_);
  else if (id == IDC_UPDATE_UI_FILE)
    UploadPackage(*session_, kUiResourcePackage, ToU16(packagePath_->text()), packageCounter_);
}

void DlgLanguage::WriteState(const LanguagePageState& state) {
  // button returns null for an index the group lacks, such as -1 or 3, and then every slot is
  // cleared.
  if (QAbstractButton* radio = slotGroup_->button(state.languageIndex)) {
    radio->setChecked(true);
  } else {
    // An exclusive group never lets its last checked button go.
    slotGroup_->setExclusive(false);
    for (QAbstractButton* button : slotGroup_->buttons())
      button->setChecked(false);
    slotGroup_->setExclusive(true);
  }

  // The captions are kept so that ReadState returns them as given, empty entries included.
  slotCaptions_ = state.slotCaptions;
  for (int index = 0; index < static_cast<int>(std::size(kSlotRadios)); ++index) {
    const std::u16string& caption = slotCaptions_[index];
    // Example: captions {"", "Deutsch", ""} show the layout's captions on slots 0 and 2 and
    // "Deutsch" on slot 1.
    slotGroup_->button(index)->setText(caption.empty() ? Caption(kSlotRadios[index], layout_)
                                                       : FromU16(caption));
  }
}

LanguagePageState DlgLanguage::ReadState() const {
  LanguagePageState state;
  state.languageIndex = slotGroup_->checkedId();
  state.slotCaptions = slotCaptions_;
  return state;
}
