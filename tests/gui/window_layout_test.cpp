// The window's geometry on the offscreen platform, measured on the real
// widgets: the log pane's share of the window and the splitter beside it, group
// titles that wrap instead of widening the pages, the configuration page's
// buttons right below its form, and the pane's fixed-pitch font.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "app/COVConfigToolDlg.h"
#include "app/log_pane.h"
#include "common/run_program.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "views/common/view_support.h"
#include "views/config/DlgNormal.h"
#include "models/config/config_ids.h"
#include "resources/config_page_texts.h"
#include "session/log_split.h"
#include "window_fixture.h"

namespace {

using namespace config_page;

// Every tab shown: the tab strip is as wide as its widest page needs.
const char* const kAllTabs =
    R"({"ui_language": 1, "ui_device_info": 1, "ui_proto_config": 1, "ui_debug": 1})";

struct Language {
  uint16_t uiLanguage;
  const char* name;
};
constexpr Language kLanguages[] = {{kUiLanguageChinaChinese, "zh_CN"},
                                   {kUiLanguageTaiwanChinese, "zh_TW"},
                                   {kUiLanguageUsEnglish, "en"},
                                   {kUiLanguageJapanese, "ja"}};

void PrintTo(const Language& language, std::ostream* out) {
  *out << language.name;
}

// A shown window with every tab, at the size it starts with or at the given size.
class ShownWindow : public ovtest::WindowFixture {
 public:
  explicit ShownWindow(uint16_t uiLanguage, QSize size = QSize())
      : WindowFixture(uiLanguage, kAllTabs) {
    if (size.isValid())
      get()->resize(size);
    get()->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(get()));
  }
  QSplitter* Splitter() { return get()->findChild<QSplitter*>(QStringLiteral("splitter")); }
};

// Drags the handle between the tab strip and the pane by dx pixels, as a user does.
void DragSplitter(QSplitter* splitter, int dx) {
  QWidget* handle = splitter->handle(1);
  const QPoint grip = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  QTest::mouseMove(handle, grip + QPoint(dx, 0));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(dx, 0));
  QCoreApplication::processEvents();
}

// How many lines the pane needs for its last logged text.
int LinesOfLastText(COVConfigToolDlg* window, const std::string& text) {
  window->Session().Log(text + "\n");
  const QString shown = QString::fromStdString(text);
  EXPECT_TRUE(ovtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return window->Pane()->toPlainText().contains(shown);
  }));
  QTextBlock block = window->Pane()->document()->lastBlock();
  while (block.isValid() && block.text() != shown)
    block = block.previous();
  return block.isValid() && block.layout() ? block.layout()->lineCount() : -1;
}

// ---------------------------------------------------------------------------
// The log pane and the splitter.

struct SizeCase {
  Language language;
  QSize size;  // invalid: the size the window starts with
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.language.name << " ";
  if (c.size.isValid())
    *out << c.size.width() << "x" << c.size.height();
  else
    *out << "start size";
}

class PaneShareTest : public testing::TestWithParam<SizeCase> {};

TEST_P(PaneShareTest, PaneTakesAtLeastAThirdAndFitsATerminalLine) {
  ShownWindow window(GetParam().language.uiLanguage, GetParam().size);
  const int paneWidth = window->Pane()->width();
  EXPECT_GE(paneWidth * 3, window->width()) << "pane " << paneWidth;
  // A terminal's log line of 40 characters stays on one line.
  EXPECT_EQ(LinesOfLastText(window.get(), "[2026/12/12 16:31:57][FSM_OVSDK] detect"), 1);

  // The splitter gives the pane up again.
  DragSplitter(window.Splitter(), 60);
  EXPECT_EQ(window->Pane()->width(), paneWidth - 60);
}

INSTANTIATE_TEST_SUITE_P(Languages, PaneShareTest,
                         testing::Values(SizeCase{kLanguages[0], {}}, SizeCase{kLanguages[1], {}},
                                         SizeCase{kLanguages[2], {}}, SizeCase{kLanguages[3], {}},
                                         SizeCase{kLanguages[0], {1024, 768}},
                                         SizeCase{kLanguages[1], {1024, 768}},
                                         SizeCase{kLanguages[2], {1024, 768}},
                                         SizeCase{kLanguages[3], {1024, 768}}));

class WindowLanguageLayoutTest : public testing::TestWithParam<Language> {};

TEST_P(WindowLanguageLayoutTest, SplitterWidensAndNarrowsThePane) {
  ShownWindow window(GetParam().uiLanguage);
  const int start = window->Pane()->width();
  DragSplitter(window.Splitter(), -50);
  EXPECT_EQ(window->Pane()->width(), start + 50);
  DragSplitter(window.Splitter(), 120);
  EXPECT_EQ(window->Pane()->width(), start - 70);
  DragSplitter(window.Splitter(), -70);
  EXPECT_EQ(window->Pane()->width(), start);
}

// With the form as narrow as the splitter lets it be, every group title still
// shows its whole text, unchanged, wrapped inside its group.
TEST_P(WindowLanguageLayoutTest, GroupTitlesWrapInsteadOfWideningThePage) {
  ShownWindow window(GetParam().uiLanguage);
  DragSplitter(window.Splitter(), -window->width());
  DlgNormal* page = window->NormalPage();
  int shown = 0;
  for (QGroupBox* group : page->findChildren<QGroupBox*>()) {
    if (!group->isVisible())
      continue;
    ++shown;
    SCOPED_TRACE(group->objectName().toStdString());
    const std::string key = group->objectName().mid(6).toStdString();  // after "group."
    EXPECT_EQ(GroupTitle(group), QString::fromUtf8(FindGroupTitle(key.c_str(), page->Layout())));
    auto* heading = group->findChild<QLabel*>(group->objectName() + QStringLiteral(".title"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), GroupTitle(group));
    EXPECT_TRUE(group->rect().contains(heading->geometry()));
    EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));
  }
  EXPECT_GE(shown, 5);

  // The long English title is wider than its group: it takes two lines.
  if (page->Layout() == LayoutLanguage::English) {
    QGroupBox* parameters = page->findChild<QGroupBox*>(GroupName(kGroupParameters));
    const QString title = GroupTitle(parameters);
    EXPECT_LT(parameters->width(), parameters->fontMetrics().horizontalAdvance(title));
    auto* heading = parameters->findChild<QLabel*>(GroupTitleName(kGroupParameters));
    EXPECT_GE(heading->height(), 2 * heading->fontMetrics().lineSpacing());
  }
}

// "save config" and "reboot device" sit right below the form, as far from it
// and from each other as the form's own groups and buttons are.
TEST_P(WindowLanguageLayoutTest, PageButtonsFollowTheFormWithNormalSpacing) {
  ShownWindow window(GetParam().uiLanguage);
  DlgNormal* page = window->NormalPage();
  QPushButton* save = page->Button(IDC_SAVE_CONFIG);
  QPushButton* reboot = page->Button(IDC_REBOOT);
  ASSERT_TRUE(save->isVisible());
  ASSERT_TRUE(reboot->isVisible());

  auto group = [page](const char* key) {
    return page->findChild<QGroupBox*>(GroupName(key))->geometry();
  };
  const int groupSpacing = group(kGroupNetwork).top() - group(kGroupServer).bottom();
  int formBottom = 0;
  for (QGroupBox* box : page->findChildren<QGroupBox*>()) {
    if (box->isVisible())
      formBottom = std::max(formBottom, box->geometry().bottom());
  }
  EXPECT_EQ(save->geometry().top() - formBottom, groupSpacing);

  const QRect mac = page->Button(IDC_GET_MAC)->geometry();
  const QRect uuid = page->Button(IDC_GET_UUID)->geometry();
  ASSERT_EQ(mac.top(), uuid.top());
  const int buttonSpacing = uuid.left() - mac.right();
  EXPECT_EQ(reboot->geometry().top(), save->geometry().top());
  EXPECT_EQ(reboot->geometry().left() - save->geometry().right(), buttonSpacing);
  EXPECT_GT(buttonSpacing, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguageLayoutTest, testing::ValuesIn(kLanguages));

// ---------------------------------------------------------------------------
// The pane's font.

bool SameAdvanceForAllAscii(const QFont& font) {
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QLatin1Char('i'));
  for (char c = ' '; c <= '~'; ++c) {
    if (metrics.horizontalAdvance(QLatin1Char(c)) != width)
      return false;
  }
  return width > 0;
}

// The pane as the session fills it.
void ShowInPane(LogPane& pane, const std::string& text) {
  pane.Append(SplitLogText(text));
  pane.Flush();
}

TEST(LogPaneFont, EveryAsciiCharacterHasTheSameWidth) {
  LogPane pane;
  ShowInPane(pane, "connect success\n");
  EXPECT_TRUE(SameAdvanceForAllAscii(pane.font())) << QFontInfo(pane.font()).family().toStdString();
}

// Formatted JSON is indented with tabs: what follows a tab starts on a
// character column, the same column as the twelfth character of a plain line.
TEST(LogPaneFont, TabsStopOnCharacterColumns) {
  LogPane pane;
  pane.resize(600, 200);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  const std::string member = "\t\"type\":\t";  // 4 + 7 columns, then a tab to 12
  ShowInPane(pane, member + "\"set_config_rsp\",\n0123456789ABCDEF\n");
  QTextCursor value(pane.document());
  value.setPosition(static_cast<int>(member.size()));
  QTextCursor twelfth(pane.document());
  twelfth.setPosition(pane.document()->findBlockByNumber(1).position() + 12);
  EXPECT_EQ(pane.cursorRect(value).left(), pane.cursorRect(twelfth).left());
}

TEST(LogPaneFont, ProportionalCandidatesArePassedOver) {
  const QFont proportional(QStringLiteral("DejaVu Sans"));
  const QFont fixed(QStringLiteral("DejaVu Sans Mono"));
  ASSERT_FALSE(SameAdvanceForAllAscii(proportional));
  ASSERT_TRUE(SameAdvanceForAllAscii(fixed));
  EXPECT_FALSE(IsFixedPitch(proportional));
  EXPECT_TRUE(IsFixedPitch(fixed));
  EXPECT_EQ(QFontInfo(FirstFixedPitchFont({proportional, fixed})).family(),
            QFontInfo(fixed).family());
  // Nothing fixed: the first candidate stays.
  EXPECT_EQ(QFontInfo(FirstFixedPitchFont({proportional})).family(),
            QFontInfo(proportional).family());
}

// On a machine whose only fonts are the CJK ones, the system's fixed font is a
// proportional one; the pane still gets a font whose ASCII characters line up.
TEST(LogPaneFont, FixedPitchWithOnlyTheCjkFontsInstalled) {
  const char* const cjkFonts = "/usr/share/fonts/opentype/noto";
  if (access(cjkFonts, R_OK) != 0)
    GTEST_SKIP() << cjkFonts << " is missing";
  ovtest::TempDir dir;
  const std::string config = dir.File("fonts.conf");
  FILE* file = fopen(config.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fprintf(file,
          "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
          "<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n",
          cjkFonts, dir.File("cache").c_str());
  fclose(file);
  const ovtest::ProgramResult result = ovtest::RunProgram(
      "/usr/bin/env",
      {"FONTCONFIG_FILE=" + config, "QT_QPA_PLATFORM=offscreen", OV_PANE_FONT_PROBE_PATH});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The probe prints the system's fixed font (here a proportional one), then the pane's.
  EXPECT_NE(result.out.find("pane fixed"), std::string::npos) << result.out;
}

}  // namespace
