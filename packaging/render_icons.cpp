// Renders the program's icon as PNG files for the hicolor icon theme:
//
//   render_icons OUT_DIR SIZE...
//
// writes OUT_DIR/SIZExSIZE/apps/ovconfigtool.png for each SIZE. The icon is
// drawn for 48x48; larger sizes are first enlarged by a whole factor with
// nearest-neighbour sampling (its edges stay sharp), then smoothed down to the
// size, and smaller sizes are smoothed down directly.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "resources/app_icon.h"

namespace {

QImage IconAt(const QImage& icon, int size) {
  if (size == icon.width())
    return icon;
  QImage source = icon;
  if (size > icon.width()) {
    const int factor = (size + icon.width() - 1) / icon.width();
    source = icon.scaled(icon.width() * factor, icon.height() * factor, Qt::IgnoreAspectRatio,
                         Qt::FastTransformation);
  }
  return source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: render_icons OUT_DIR SIZE...\n");
    return 2;
  }
  const QImage icon = QImage(kAppIconXpm).convertToFormat(QImage::Format_ARGB32);
  if (icon.isNull()) {
    fprintf(stderr, "render_icons: the icon does not read as XPM\n");
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = atoi(argv[i]);
    if (size < 1 || size > 1024) {
      fprintf(stderr, "render_icons: bad size '%s'\n", argv[i]);
      return 2;
    }
    const QString folder = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    const QString path = folder + "/ovconfigtool.png";
    if (!QDir().mkpath(folder) || !IconAt(icon, size).save(path, "PNG")) {
      fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
