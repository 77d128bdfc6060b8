// DlgDebug: the debug page's view. It creates the console line, the log
// streaming and log tag controls, the log file controls and the temperature
// calibration group with the captions of the layout shown.
#pragma once

#include <QSet>
#include <QWidget>

#include "models/debug/calibration.h"
#include "models/debug/console_history.h"
#include "models/debug/log_control.h"
#include "resources/language.h"

class DeviceSession;
class QLineEdit;

class DlgDebug : public QWidget {
  Q_OBJECT

 public:
  // The page has a default layout (English captions) and a Japanese one; any
  // layout language other than Japanese gets the default (DebugPageLayout).
  // The Japanese layout leaves out the calibration group.
  explicit DlgDebug(LayoutLanguage layout, QWidget* parent = nullptr);

  // The layout actually shown: English for the default layout, or Japanese.
  LayoutLanguage Layout() const { return layout_; }

  // The session the page's buttons and console act on. Until then they do nothing.
  void Attach(DeviceSession& session);

  // The terminal reported a successful calibration: a box "校准成功" over the
  // window, titled with the application's name. Each report gets its own box,
  // shown once the box before it has closed.
  void ShowCalibrationSuccess();

  // The console's sent lines; they live as long as the page, that is the program.
  const ConsoleHistory& History() const { return history_; }

 signals:
  // A button or check box of the page was clicked.
  void ButtonClicked(int id);

 private:
  void RunButton(int id);
  LogTargets CheckedTargets() const;
  void SaveLogToFile();
  void ToggleCalibration();
  // Enter, Up and Down anywhere on the page (see eventFilter).
  bool ConsoleKey(int key);
  bool eventFilter(QObject* watched, QEvent* event) override;

  LayoutLanguage layout_;  // the captions' layout: English or Japanese
  // The window's own layout language, for the messages the page adds.
  LayoutLanguage windowLayout_;
  DeviceSession* session_ = nullptr;
  ConsoleHistory history_;
  CalibrationNotices calibrationNotices_;
  QLineEdit* console_ = nullptr;
  QSet<QObject*> filtered_;  // the controls whose key presses pass eventFilter
};
