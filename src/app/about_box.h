// The about box: the program's icon, name and version, and OK.
#pragma once

#include <QDialog>

#include "resources/language.h"

class AboutBox : public QDialog {
 public:
  AboutBox(LayoutLanguage layout, QWidget* parent = nullptr);
};
