// Renders every page of the window in every layout language, and the about
// box, on the offscreen platform: build/screenshots/<language>-<page>.png.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/COVConfigToolDlg.h"
#include "app/about_box.h"
#include "app/log_pane.h"

namespace {

// Every tab shown and every protocol choice offered, with a few values filled in.
const char* const kShowcaseDefaults = R"({
  "ui_language": 1, "ui_device_info": 1, "ui_proto_config": 1, "ui_debug": 1,
  "ui_raido_adapter_json": 1, "ui_raido_adapter_master": 1,
  "edit_connect_addr": "127.0.0.2", "edit_server_ip": "192.168.1.100", "edit_server_port": "8080",
  "edit_device_name": "Front door", "checkbox_auto_ip": 1, "edit_device_music_size": "80",
  "listbox_index_timezone": 0, "listbox_index_open_door_type": 2
})";

// Indexed by tab position in the loop below, so the order has to follow the window's tabs and
// there must be a name for every tab the window has.
const char* const kPageNames[] = {"config", "language", "terminals", "adapter", "debug"};

// Pairs the window's layout language value with the prefix its pictures are saved under.
struct Language {
  uint16_t uiLanguage;
  const char* name;
};

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps any platform the caller already chose. It has to be set before
  // QApplication is built, because that is when the platform is picked.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  // The first argument, if given, is the output folder; otherwise it is "screenshots" under the
  // current directory.
  const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(outDir);
  // Each window reads the showcase values from this file through options.defaultsPath, and the
  // file is removed again once every language has been rendered.
  const QString defaultsPath = outDir + QStringLiteral("/DefaultValue.json");
  FILE* defaults = fopen(defaultsPath.toLocal8Bit().constData(), "wb");
  if (defaults == nullptr) {
    fprintf(stderr, "render_screenshots: cannot write %s\n",
            defaultsPath.toLocal8Bit().constData());
    return 1;
  }
  fputs(kShowcaseDefaults, defaults);
  fclose(defaults);

  const Language languages[] = {{kUiLanguageUsEnglish, "en"},
                                {kUiLanguageChinaChinese, "zh_CN"},
                                {kUiLanguageTaiwanChinese, "zh_TW"},
                                {kUiLanguageJapanese, "ja"}};
  int written = 0;
  for (const Language& language : languages) {
    WindowOptions options;
    options.uiLanguage = language.uiLanguage;
    options.defaultsPath = defaultsPath.toStdString();
    // A new window per language, since the layout language only comes in through the options at
    // construction.
    COVConfigToolDlg window(options);
    window.Session().Log("connect success\n");
    window.Session().Log(
        "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"seq\":\t0,\n\t\"code\":\t0,\n\t\"msg\":"
        "\t\"success\",\n"
        "\t\"mac\":\t\"02:4F:56:00:00:02\"\n}");
    window.Session().Log(
        "[CFG_SERVER_IP]: {\"server_ip\":\"192.168.1.100\",\"server_port\":8080}\n");
    window.resize(1280, 800);
    window.show();
    // The logged texts reach the pane through the event loop.
    for (int turn = 0;
         turn < 1000 && !window.Pane()->toPlainText().contains(QStringLiteral("8080}")); ++turn) {
      // Gives the queued log texts up to 1000 turns to reach the pane; if "8080}" never shows, the
      // pictures are taken anyway.
      QCoreApplication::processEvents();
    }
    for (int tab = 0; tab < window.Tabs()->count(); ++tab) {
      // Processing events after switching lets the new page lay out and paint before it is
      // grabbed.
      window.Tabs()->setCurrentIndex(tab);
      QCoreApplication::processEvents();
      const QString file =
          QStringLiteral("%1/%2-%3.png").arg(outDir, language.name, kPageNames[tab]);
      if (!window.grab().save(file)) {
        fprintf(stderr, "render_screenshots: cannot write %s\n", file.toLocal8Bit().constData());
        return 1;
      }
      ++written;
    }
    AboutBox about(window.Layout(), &window);
    about.show();
    QCoreApplication::processEvents();
    about.grab().save(QStringLiteral("%1/%2-about.png").arg(outDir, language.name));
    ++written;
  }
  QFile::remove(defaultsPath);
  // With the five names in kPageNames, four languages give 4 × (5 + 1) = 24 pictures.
  printf("render_screenshots: %d pictures in %s\n", written, outDir.toLocal8Bit().constData());
  return 0;
}
