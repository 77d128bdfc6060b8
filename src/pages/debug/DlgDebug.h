// DlgDebug: the debug page's view. It creates the console line, the log
// streaming and log tag controls, the log file controls and the temperature
// calibration group with the captions of the layout shown.
#pragma once

#include <QWidget>

#include "resources/language.h"

class DlgDebug : public QWidget {
  Q_OBJECT

 public:
  // The page has a default layout (English captions) and a Japanese one; any
  // layout language other than Japanese gets the default (DebugPageLayout).
  // The Japanese layout leaves out the calibration group.
  explicit DlgDebug(LayoutLanguage layout, QWidget* parent = nullptr);

  // The layout actually shown: English for the default layout, or Japanese.
  LayoutLanguage Layout() const { return layout_; }

 signals:
  // A button or check box of the page was clicked.
  void ButtonClicked(int id);

 private:
  LayoutLanguage layout_;
};
