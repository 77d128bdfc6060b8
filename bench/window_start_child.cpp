// Started by bench_window_start: starts a window the way a program does and
// exits as soon as that window has been painted once, after writing one byte
// to standard output. "minimal" starts a plain Qt window with one button;
// anything else starts the tool through its application object, as main does.
#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

#include "app/COVConfigToolApp.h"

namespace {

// Watches every object of the application: the first paint of a window ends the run.
class FirstPaintExit : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      done_ = true;
      // The driver stops its clock at this byte.
      if (write(STDOUT_FILENO, "p", 1) != 1)
        _exit(2);
      QCoreApplication::exit(0);
    }
    return false;
  }

 private:
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  FirstPaintExit watcher;
  if (argc > 1 && strcmp(argv[1], "minimal") == 0) {
    QApplication application(argc, argv);
    application.installEventFilter(&watcher);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(QStringLiteral("connect"), &window));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
  }
  COVConfigToolApp application(argc, argv);
  qApp->installEventFilter(&watcher);
  return application.Run();
}
