// The application object: sets up Qt and runs the main window until it closes.
#pragma once

#include <QApplication>

class COVConfigToolApp {
 public:
  COVConfigToolApp(int& argc, char** argv);
  // Shows the main window and runs until it is closed; the process's exit status.
  int Run();

 private:
  QApplication application_;
};
