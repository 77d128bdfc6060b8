/*
 * Checks how the interface language is chosen. A locale name maps to a 16-bit identifier, and an
 * identifier maps to a language index, a layout language and the window title built from that
 * index's program name. The environment test fixes which variable decides.
 */
#include "resources/language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/log_capture.h"
#include "resources/language_tables.h"

namespace {

struct UiLanguageCase {
  uint16_t uiLanguage;
  int languageIndex;
  LayoutLanguage layout;
  std::string title;
};

class UiLanguageTest : public testing::TestWithParam<UiLanguageCase> {};

// Builds the title into 128 bytes from the index's program name and the build date, the same way
// for every case; snprintf would cut a longer title.
std::string Title(int languageIndex) {
  char title[128];
  snprintf(title, sizeof title, kWindowTitleFormat, ProgramNames[languageIndex], kBuildDate);
  return title;
}

// Title is given the index the function itself returns, so a wrong index also shows up as a wrong
// title.
TEST_P(UiLanguageTest, GivesLanguageIndexLayoutAndTitle) {
  const UiLanguageCase& c = GetParam();
  EXPECT_EQ(LanguageIndexFromUiLanguage(c.uiLanguage), c.languageIndex);
  EXPECT_EQ(LayoutLanguageFromUiLanguage(c.uiLanguage), c.layout);
  EXPECT_EQ(Title(LanguageIndexFromUiLanguage(c.uiLanguage)), c.title);
}

// The title expected for every index except 3, which has its own program name.
const std::string kOv = "OVConfigTool Version:1.0(Dec 20 2021)";

// Several identifiers share index 1, yet 0x1004 gets index 1 with the SimplifiedChinese layout, so
// the index and the layout are chosen separately. An identifier not listed for any language, such
// as 0x0407, falls to index 2 and the English layout.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, UiLanguageTest,
    testing::Values(UiLanguageCase{0x0804, 0, LayoutLanguage::SimplifiedChinese, kOv},
                    UiLanguageCase{0x0404, 1, LayoutLanguage::TraditionalChinese, kOv},
                    UiLanguageCase{0x0C04, 1, LayoutLanguage::TraditionalChinese, kOv},
                    UiLanguageCase{0x1004, 1, LayoutLanguage::SimplifiedChinese, kOv},
                    UiLanguageCase{0x1404, 1, LayoutLanguage::TraditionalChinese, kOv},
                    UiLanguageCase{0x0411, 3, LayoutLanguage::Japanese,
                                   "MZTool Version:1.0(Dec 20 2021)"},
                    UiLanguageCase{0x0409, 2, LayoutLanguage::English, kOv},
                    UiLanguageCase{0x0407, 2, LayoutLanguage::English, kOv}));

struct LocaleCase {
  const char* locale;
  uint16_t uiLanguage;
};

class LocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, MapsToTheIdentifier) {
  EXPECT_EQ(UiLanguageFromLocaleName(GetParam().locale), GetParam().uiLanguage)
      << GetParam().locale;
}

// Only the language and region decide. An encoding after '.' or a modifier after '@' changes
// nothing, a bare "ja" still maps, and C, POSIX and unlisted languages all give 0x0409.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTest,
    testing::Values(LocaleCase{"zh_CN.UTF-8", 0x0804}, LocaleCase{"zh_TW.UTF-8", 0x0404},
                    LocaleCase{"zh_HK", 0x0C04}, LocaleCase{"zh_SG.GBK", 0x1004},
                    LocaleCase{"zh_MO.UTF-8", 0x1404}, LocaleCase{"ja_JP.UTF-8", 0x0411},
                    LocaleCase{"ja", 0x0411}, LocaleCase{"en_US.UTF-8", 0x0409},
                    LocaleCase{"de_DE@euro", 0x0407}, LocaleCase{"C", 0x0409},
                    LocaleCase{"POSIX", 0x0409}, LocaleCase{"fr_FR.UTF-8", 0x0409}));

// LC_ALL set to an empty string counts as unset, so LC_MESSAGES still decides. With all three
// unset the answer is 0x0409, the same as for the C locale.
TEST(UiLanguage, EnvironmentPrefersLcAllThenLcMessagesThenLang) {
  ovtest::ScopedEnvironment environment{
      {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", "ja_JP.UTF-8"}};
  EXPECT_EQ(UiLanguageFromEnvironment(), 0x0411);
  environment.Set("LC_MESSAGES", "zh_TW.UTF-8");
  EXPECT_EQ(UiLanguageFromEnvironment(), 0x0404);
  environment.Set("LC_ALL", "");
  EXPECT_EQ(UiLanguageFromEnvironment(), 0x0404);
  environment.Set("LC_ALL", "zh_CN.UTF-8");
  EXPECT_EQ(UiLanguageFromEnvironment(), 0x0804);
  environment.Set("LC_ALL", nullptr);
  environment.Set("LC_MESSAGES", nullptr);
  environment.Set("LANG", nullptr);
  EXPECT_EQ(UiLanguageFromEnvironment(), 0x0409);
}

}  // namespace
