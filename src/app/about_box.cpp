/*
 * Builds the about box: the program's icon, the version line and an OK button in one row, with
 * texts taken from the layout language's table.
 */
#include "app/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/common/view_support.h"
#include "resources/app_icon.h"
#include "resources/main_window_texts.h"

AboutBox::AboutBox(LayoutLanguage layout, QWidget* parent) : QDialog(parent) {
  const AboutBoxTexts& texts = AboutBoxTextsFor(layout);
  setObjectName(QStringLiteral("about"));
  setWindowTitle(FromUtf8(texts.title));
  const QPixmap icon(kAppIconXpm);
  setWindowIcon(icon);

  auto* iconLabel = new QLabel(this);
  iconLabel->setObjectName(QStringLiteral("about.icon"));
  iconLabel->setPixmap(icon);
  auto* version = new QLabel(FromUtf8(texts.versionLine), this);
  version->setObjectName(QStringLiteral("about.version"));
  auto* ok = new QPushButton(FromUtf8(texts.ok), this);
  ok->setObjectName(QStringLiteral("about.ok"));
  // As the default button, OK takes Enter, and clicking it accepts the dialog.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(iconLabel);
  row->addWidget(version, 1);
  // AlignTop keeps OK at the top when the icon makes the row taller.
  row->addWidget(ok, 0, Qt::AlignTop);
  setLayout(row);
}
