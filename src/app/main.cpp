// ovconfigtool: the configuration tool's window.
#include "app/COVConfigToolApp.h"

int main(int argc, char** argv) {
  COVConfigToolApp app(argc, argv);
  return app.Run();
}
