// Started by the log pane's font test under a font configuration of its own:
// prints whether the system's fixed font and the pane's font give every
// printable ASCII character the same width, with their families.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <cstdio>

#include "app/log_pane.h"
#include "session/log_split.h"

namespace {

void Report(const char* what, const QFont& font) {
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QLatin1Char('i'));
  bool same = width > 0;
  for (char c = ' '; c <= '~'; ++c)
    same = same && metrics.horizontalAdvance(QLatin1Char(c)) == width;
  printf("%s %s %s\n", what, same ? "fixed" : "proportional",
         QFontInfo(font).family().toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Report("system", QFontDatabase::systemFont(QFontDatabase::FixedFont));
  LogPane pane;
  pane.Append(SplitLogText("connect success\n"));
  pane.Flush();
  Report("pane", pane.font());
  return 0;
}
