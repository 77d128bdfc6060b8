// Started by bench_window_start: starts a window the way a program does and
// exits as soon as that window has been painted once, writing one byte to
// standard output at its first paint event and one when the frame is complete. "minimal" starts a
// plain Qt window with one button, the connect button's caption in the user's language (so it needs
// the same fonts); anything else starts the tool through its application object, as main does.
#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

#include "app/COVConfigToolApp.h"
#include "resources/language.h"
#include "resources/main_window_texts.h"

namespace {

void Write(char byte) {
  if (write(STDOUT_FILENO, &byte, 1) != 1)
    _exit(2);
}

// Watches every object of the application. The first paint event of a window
// writes "p"; a window receives it before its children are painted, so once
// the event loop turns again the whole first frame is on the screen: "f", and
// the run ends. The driver times both bytes.
class FirstPaintExit : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      done_ = true;
      Write('p');
      QMetaObject::invokeMethod(
          this,
          [] {
            Write('f');
            QCoreApplication::exit(0);
          },
          Qt::QueuedConnection);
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
    const LayoutLanguage layout = LayoutLanguageFromUiLanguage(UiLanguageFromEnvironment());
    const char* caption = FindText(kMainWindowTexts, main_window::IDC_CONNECT, layout);
    column->addWidget(new QPushButton(QString::fromUtf8(caption), &window));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
  }
  COVConfigToolApp application(argc, argv);
  qApp->installEventFilter(&watcher);
  return application.Run();
}
