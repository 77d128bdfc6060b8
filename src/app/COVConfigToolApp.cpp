#include "app/COVConfigToolApp.h"

#include "app/COVConfigToolDlg.h"

COVConfigToolApp::COVConfigToolApp(int& argc, char** argv) : application_(argc, argv) {
  QApplication::setQuitOnLastWindowClosed(true);
}

int COVConfigToolApp::Run(const WindowOptions& options) {
  COVConfigToolDlg window(options);
  window.show();
  return QApplication::exec();
}
