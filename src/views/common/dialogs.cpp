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
  void RunModal(QWidget* dialog) override {
    if (auto* modal = qobject_cast<QDialog*>(dialog))
      modal->exec();
  }
};

Dialogs* g_current = nullptr;

}  // namespace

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
