#include "app/COVConfigToolApp.h"

#include <QTimer>

#include "app/COVConfigToolDlg.h"

COVConfigToolApp::COVConfigToolApp(int& argc, char** argv) : application_(argc, argv) {
  QApplication::setQuitOnLastWindowClosed(true);
  // Lets a desktop match the window to the installed ovconfigtool.desktop (its
  // icon in the task bar on Wayland).
  QGuiApplication::setDesktopFileName("ovconfigtool");
}

int COVConfigToolApp::Run(const WindowOptions& options, bool quitAfterStart) {
  COVConfigToolDlg window(options);
  window.show();
  if (quitAfterStart) {
    // A zero timer fires once the events the show posted (layout, expose, paint) have run.
    QTimer::singleShot(0, &application_, &QApplication::quit);
  }
  return QApplication::exec();
}
