// Every modal dialog the tool shows goes through this interface, so tests can
// replace it: no test blocks on a dialog, and every test can assert the exact
// message shown.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal notice with one OK button.
  virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;
  // A file chooser in "open" mode; an empty string when the user cancels.
  // filter is in Qt's form, e.g. "Log files (*.txt)".
  virtual QString ChooseFileToOpen(QWidget* parent, const QString& filter) = 0;
  // A "save" file chooser titled title that also takes the name of a file that
  // does not exist yet, for files the tool appends to: no question about
  // replacing one that does.
  virtual QString ChooseFileToAppend(QWidget* parent, const QString& title,
                                     const QString& filter) = 0;
  // Runs a dialog the tool built (the about box) modally.
  virtual void RunModal(QWidget* dialog) = 0;
};

// The real dialogs: QMessageBox, QFileDialog, QDialog::exec.
Dialogs& SystemDialogs();

// The chooser ChooseFileToAppend runs, built but not shown.
QFileDialog* MakeAppendFileDialog(QWidget* parent, const QString& title, const QString& filter);

// The dialogs in use; tests install their own with SetDialogs.
Dialogs& CurrentDialogs();
void SetDialogs(Dialogs* dialogs);  // nullptr restores the system dialogs
