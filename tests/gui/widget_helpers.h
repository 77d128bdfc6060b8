// Finding a page's controls by ID and clicking them the way a user does.
#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>

#include "views/common/view_support.h"

namespace ovtest {

// The control of a page by ID; throws when the page has none of that kind.
template <typename Widget>
Widget& Control(const QWidget& page, int id) {
  auto* widget = FindControl<Widget>(&page, id);
  if (!widget)
    throw std::runtime_error("no control " + std::to_string(id));
  return *widget;
}

// A left click where the button answers: radio buttons and check boxes only
// take clicks on their indicator and text, which a wide layout cell may not
// have at its centre.
inline void Click(QAbstractButton& button) {
  const bool pushButton = qobject_cast<QPushButton*>(&button) != nullptr;
  const QPoint where = pushButton ? button.rect().center() : QPoint(8, button.height() / 2);
  QTest::mouseClick(&button, Qt::LeftButton, {}, where);
}

}  // namespace ovtest
