// Dialogs for tests: nothing blocks, and every message, file choice and modal
// dialog is recorded.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "views/common/dialogs.h"

namespace ovtest {

struct ShownMessage {
  QString caption;
  QString text;
};

class FakeDialogs : public Dialogs {
 public:
  FakeDialogs() { SetDialogs(this); }
  ~FakeDialogs() override { SetDialogs(nullptr); }

  void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
    messages.push_back({caption, text});
    if (onMessage)
      onMessage();  // the box is "open" meanwhile
  }
  QString ChooseFileToOpen(QWidget*, const QString& filter) override {
    filters.push_back(filter);
    return nextFile;
  }
  QString ChooseFileToAppend(QWidget*, const QString& title, const QString& filter) override {
    appendTitles.push_back(title);
    appendFilters.push_back(filter);
    return nextFile;
  }
  void RunModal(QWidget* dialog) override {
    if (onModal)
      onModal(dialog);
    ++modalRuns;
  }

  std::vector<ShownMessage> messages;
  QStringList filters;                    // filters of the "open" choosers shown
  QStringList appendFilters;              // filters of the choosers that take a new file too
  QStringList appendTitles;               // and their titles
  QString nextFile;                       // what the file chooser answers; empty for cancel
  std::function<void(QWidget*)> onModal;  // looks at the dialog while it is "open"
  std::function<void()> onMessage;        // runs while a message box is "open"
  int modalRuns = 0;
};

}  // namespace ovtest
