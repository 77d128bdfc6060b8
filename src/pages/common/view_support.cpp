/*
 * Creates page widgets named by control ID, so pages can find them later through FindControl. On
 * top of that it adds page-wide behaviour: radio groups numbered by position, Enter moving focus
 * to a chosen widget, and hiding controls with their labels for each layout language.
 */
#include "pages/common/view_support.h"

#include "pages/common/dialogs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

QString ControlName(int id) {
  return QString::number(id);
}
QString LabelName(int id) {
  return QString::number(id) + QStringLiteral(".label");
}
QString GroupName(const char* key) {
  return QStringLiteral("group.") + QString::fromUtf8(key);
}

void MakeDigitsOnly(QLineEdit* edit) {
  // The validator is parented to the edit and deleted with it; the pattern also accepts empty
  // text.
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

QString ApplicationName() {
  // completeBaseName drops only the last suffix: "tool.v2.exe" gives "tool.v2".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QLineEdit* MakeEdit(QWidget* parent, int id) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(ControlName(id));
  return edit;
}

QComboBox* MakeList(QWidget* parent, int id) {
  auto* list = new QComboBox(parent);
  list->setObjectName(ControlName(id));
  return list;
}

QCheckBox* MakeCheckBox(QWidget* parent, int id, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(ControlName(id));
  return box;
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(ControlName(id));
  // The button is not auto-default, so inside a dialog a focused button does not become the one
  // Enter presses.
  button->setAutoDefault(false);
  return button;
}

QLabel* MakeLabel(QWidget* parent, QWidget* buddy, int id, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(LabelName(id));
  label->setBuddy(buddy);
  return label;
}

QGroupBox* MakeGroup(QWidget* parent, const char* key, const LayoutText& title,
                     LayoutLanguage layout) {
  auto* group = new QGroupBox(FromUtf8(title.In(layout)), parent);
  group->setObjectName(GroupName(key));
  return group;
}

void ChooseFileInto(QWidget* parent, QLineEdit* box, const QString& filter) {
  const QString path = CurrentDialogs().ChooseFileToOpen(parent, filter);
  if (!path.isEmpty())
    box->setText(path);
}

namespace {

// One filter, owned by the page and deleted with it, is shared by every child it watches.
class EnterMovesFocus : public QObject {
 public:
  EnterMovesFocus(QWidget* page, QWidget* target) : QObject(page), target_(target) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        target_->setFocus(Qt::OtherFocusReason);
        // Consuming the key keeps the watched widget from also acting on Enter.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* target_;
};

}  // namespace

void MoveFocusOnEnter(QWidget* page, QWidget* target) {
  auto* filter = new EnterMovesFocus(page, target);
  // Only children present at this call are watched, so it is called once the page is built.
  for (QWidget* child : page->findChildren<QWidget*>()) {
    bool inPopup = false;
    // A child under its own window, such as a combo box's popup list, keeps Enter for itself, so
    // choosing an item still works.
    for (QWidget* up = child; up != nullptr && up != page; up = up->parentWidget())
      inPopup |= up->isWindow();
    if (!inPopup)
      child->installEventFilter(filter);
  }
}

QButtonGroup* MakeRadioGroup(QWidget* parent, QBoxLayout* layout, std::span<const int> ids,
                             const std::function<QString(int id)>& caption) {
  auto* group = new QButtonGroup(parent);
  for (size_t index = 0; index < ids.size(); ++index) {
    auto* radio = new QRadioButton(caption(ids[index]), parent);
    radio->setObjectName(ControlName(ids[index]));
    // Button IDs are positions in ids, not control IDs: for ids {1010, 1011}, checkedId gives 0 or
    // 1.
    group->addButton(radio, static_cast<int>(index));
    layout->addWidget(radio);
  }
  // The first radio starts checked, so the group always has a choice unless ids is empty.
  if (!ids.empty())
    group->button(0)->setChecked(true);
  return group;
}

void HideForLayout(QWidget* page, std::span<const ControlVisibility> hidden,
                   LayoutLanguage layout) {
  for (const ControlVisibility& entry : hidden) {
    if (!entry.HiddenIn(layout))
      continue;
    // The label is a separate widget, so it is hidden by its own name; either one may be missing.
    if (auto* control = FindControl<QWidget>(page, entry.id))
      control->hide();
    if (auto* label = page->findChild<QLabel*>(LabelName(entry.id)))
      label->hide();
  }
}
