/*
 * Implements Dialogs with Qt's own modal dialogs and keeps one process-wide pointer that chooses
 * the implementation in use. CurrentDialogs returns the installed replacement if there is one,
 * otherwise the function-local SystemDialogsImpl, which is created on first use.
 */
#include "views/common/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

class SystemDialogsImpl : public Dialogs {
 public:
  void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override {
    QMessageBox::information(parent, caption, text, QMessageBox::Ok);
  }
  QString ChooseFileToOpen(QWidget* parent, const QString& filter) override {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  }
  QString ChooseFileToAppend(QWidget* parent, const QString& title,
                             const QString& filter) override {
    QFileDialog* dialog = MakeAppendFileDialog(parent, title, filter);
    // Keeps the dialog alive after exec returns so selectedFiles can still be read; it is deleted
    // explicitly below.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QString chosen;
    // An accepted dialog with no selected file leaves chosen empty, the same result as a cancel.
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
      chosen = dialog->selectedFiles().constFirst();
    delete dialog;
    return chosen;
  }
  void RunModal(QWidget* dialog) override {
    // A widget that is not a QDialog is not shown at all.
    if (auto* modal = qobject_cast<QDialog*>(dialog))
      modal->exec();
  }
};

// The installed object is not owned here, so the caller must keep it alive until SetDialogs
// replaces it.
Dialogs* g_current = nullptr;

}  // namespace

QFileDialog* MakeAppendFileDialog(QWidget* parent, const QString& title, const QString& filter) {
  auto* dialog = new QFileDialog(parent, title, QString(), filter);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // Files chosen here are appended to, so no question about replacing an existing file is asked.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  return dialog;
}

Dialogs& SystemDialogs() {
  static SystemDialogsImpl dialogs;
  return dialogs;
}

Dialogs& CurrentDialogs() {
  return g_current ? *g_current : SystemDialogs();
}

void SetDialogs(Dialogs* dialogs) {
  g_current = dialogs;
}
