// Small helpers every page view uses: naming widgets by control ID, moving
// text between the models' UTF-16 strings and Qt, and the digits-only edit box.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <string>

// A control's objectName is its ID ("1014"); the label beside it is "1014.label".
QString ControlName(int id);
QString LabelName(int id);
// Group boxes have no ID; they are named "group.<key>" with a key of the page's choosing.
QString GroupName(const char* key);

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
