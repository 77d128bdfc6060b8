#include "pages/common/view_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpressionValidator>

QString ControlName(int id) {
  return QString::number(id);
}
QString LabelName(int id) {
  return QString::number(id) + QStringLiteral(".label");
}
QString GroupName(const char* key) {
  return QStringLiteral("group.") + QString::fromUtf8(key);
}

void MakeDigitsOnly(QLineEdit* edit) {
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

QString ApplicationName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
