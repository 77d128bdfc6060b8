// The application object: sets up Qt and runs the main window until it closes.
#pragma once

#include <QApplication>

#include "app/COVConfigToolDlg.h"

class COVConfigToolApp {
 public:
  COVConfigToolApp(int& argc, char** argv);
  // Shows the main window and runs until it is closed; the process's exit status.
  // With quitAfterStart it returns 0 as soon as the shown window's first events
  // have run.
  int Run(const WindowOptions& options = WindowOptions(), bool quitAfterStart = false);

 private:
  QApplication application_;
};
