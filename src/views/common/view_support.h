// Small helpers every page view uses: naming widgets by control ID, moving
// text between the models' UTF-16 strings and Qt, and the digits-only edit box.
#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <span>
#include <string>

#include "resources/page_texts.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;

// A control's objectName is its ID ("1014"); the label beside it is "1014.label".
QString ControlName(int id);
QString LabelName(int id);
// Group boxes have no ID; they are named "group.<key>" with a key of the page's
// choosing, and the label holding a group's title "group.<key>.title".
QString GroupName(const char* key);
QString GroupTitleName(const char* key);

// The widget of a control ID on a page, or nullptr.
template <typename Widget>
Widget* FindControl(const QWidget* page, int id) {
  return page->findChild<Widget*>(ControlName(id));
}

inline QString FromUtf8(const char* text) {
  return text ? QString::fromUtf8(text) : QString();
}
inline QString FromU16(const std::u16string& text) {
  return QString::fromStdU16String(text);
}
inline std::u16string ToU16(const QString& text) {
  return text.toStdU16String();
}

// The message boxes' caption: the program file's name without its extension.
QString ApplicationName();

// An edit box that accepts only digits as typed (text set by the program is not filtered).
void MakeDigitsOnly(QLineEdit* edit);

// Controls as every page makes them: named by control ID, parented to parent.
QLineEdit* MakeEdit(QWidget* parent, int id);
QComboBox* MakeList(QWidget* parent, int id);
// A list whose closed box asks for room for visibleChars characters, however
// long its items are; the popup shows them whole.
QComboBox* MakeShortList(QWidget* parent, int id, int visibleChars);
// Makes a list editable: the user may type a text that is no item.
void MakeEditable(QComboBox* list);
QCheckBox* MakeCheckBox(QWidget* parent, int id, const QString& caption);
// A push button that Enter never presses (it is no dialog's default button).
QPushButton* MakeButton(QWidget* parent, int id, const QString& caption);
// The label beside a control, named LabelName(id).
QLabel* MakeLabel(QWidget* parent, QWidget* buddy, int id, const QString& caption);
// The same label, but it wraps when its layout gives it less room than its
// text on one line.
QLabel* MakeWrappingLabel(QWidget* parent, QWidget* buddy, int id, const QString& caption);
// A group box named GroupName(key) with its title on top. The title is a
// word-wrapped label rather than the box's own title: the style draws that on
// one line and makes the box, and with it the page, at least as wide as the
// whole title, and some languages' titles are far wider than their controls.
// The controls go into GroupContents.
QGroupBox* MakeGroup(QWidget* parent, const char* key, const QString& title);
QGroupBox* MakeGroup(QWidget* parent, const char* key, const LayoutText& title,
                     LayoutLanguage layout);
// Puts a layout for a group's controls below its title.
void SetGroupContents(QGroupBox* group, QLayout* contents);
// A new layout of that type for a group's controls, below its title.
template <typename Layout>
Layout* GroupContents(QGroupBox* group) {
  auto* contents = new Layout;
  SetGroupContents(group, contents);
  return contents;
}
// The title a group shows (also for a plain QGroupBox).
QString GroupTitle(const QGroupBox* group);
// Hides what a layout leaves out: each control the table hides in layout, with its label.
void HideForLayout(QWidget* page, std::span<const ControlVisibility> hidden, LayoutLanguage layout);

// The file chooser (through CurrentDialogs) with one filter; the chosen path
// goes into box, and a cancel leaves it as it was.
void ChooseFileInto(QWidget* parent, QLineEdit* box, const QString& filter);

// The widgets of a page's controls as the page has them now, everything inside
// them included, a list's popup aside (a window of its own, with its own keys).
QList<QWidget*> PageControls(QWidget* page);

// Enter on any control the page has now (a list's popup aside, where Enter
// picks the item) only moves the keyboard focus to target and is consumed:
// Enter never presses a button of the page.
void MoveFocusOnEnter(QWidget* page, QWidget* target);

// Every button of page named by a control ID (a push button, a check box, a
// radio button) calls clicked with its ID when the user clicks it; with ids,
// only the buttons of those IDs.
void ConnectControlButtons(QWidget* page, const std::function<void(int id)>& clicked);
void ConnectControlButtons(QWidget* page, std::span<const int> ids,
                           const std::function<void(int id)>& clicked);

// Radio buttons for ids, added to layout in order, in one group whose button
// ids are their positions; the first is checked.
QButtonGroup* MakeRadioGroup(QWidget* parent, QBoxLayout* layout, std::span<const int> ids,
                             const std::function<QString(int id)>& caption);
