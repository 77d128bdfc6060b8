/*
 * Derives a 16-bit UI language value from a locale name or from the locale environment variables.
 * That value is then mapped to the program's language index and to a layout language. Any value
 * not recognised falls back to US English or to English.
 */
#include "resources/language.h"

#include <cstdlib>
#include <string>

int LanguageIndexFromUiLanguage(uint16_t uiLanguage) {
  // For example, 0x0804 gives low 0x04 and high 0x08, which is Simplified Chinese. Any other high
  // byte with low 0x04 gives Traditional Chinese.
  const unsigned low = uiLanguage & 0xFF;
  const unsigned high = uiLanguage >> 8;
  if (low == 0x04)
    return high == 0x08 ? kLanguageSimplifiedChinese : kLanguageTraditionalChinese;
  if (low == 0x11)
    return kLanguageJapanese;
  return kLanguageEnglish;
}

LayoutLanguage LayoutLanguageFromUiLanguage(uint16_t uiLanguage) {
  switch (uiLanguage) {
    case kUiLanguageChinaChinese:
    case kUiLanguageSingaporeChinese:
      return LayoutLanguage::SimplifiedChinese;
    case kUiLanguageTaiwanChinese:
    case kUiLanguageHongKongChinese:
    case kUiLanguageMacaoChinese:
      return LayoutLanguage::TraditionalChinese;
    default:
      break;
  }
  // Japanese is recognised by the low byte alone, so every value whose low byte is 0x11 gets the
  // Japanese layout.
  if ((uiLanguage & 0xFF) == 0x11)
    return LayoutLanguage::Japanese;
  return LayoutLanguage::English;
}

uint16_t UiLanguageFromLocaleName(const char* locale) {
  if (locale == nullptr)
    return kUiLanguageUsEnglish;
  std::string name(locale);
  // "zh_CN.UTF-8@variant" -> "zh_CN"
  if (const size_t end = name.find_first_of(".@"); end != std::string::npos)
    name.resize(end);
  // With no underscore, find returns npos and the whole name is the language, so "zh" yields an
  // empty region and China Chinese. Comparisons are case-sensitive, so "ZH_TW" gives US English.
  const std::string language = name.substr(0, name.find('_'));
  const std::string region =
      name.find('_') == std::string::npos ? "" : name.substr(name.find('_') + 1);
  if (language == "zh") {
    if (region == "TW")
      return kUiLanguageTaiwanChinese;
    if (region == "HK")
      return kUiLanguageHongKongChinese;
    if (region == "SG")
      return kUiLanguageSingaporeChinese;
    if (region == "MO")
      return kUiLanguageMacaoChinese;
    return kUiLanguageChinaChinese;
  }
  if (language == "ja")
    return kUiLanguageJapanese;
  if (language == "de")
    return kUiLanguageGerman;
  return kUiLanguageUsEnglish;
}

uint16_t UiLanguageFromEnvironment() {
  // The first variable that is set and non-empty decides, even "C", which gives US English. The
  // variables after it are not read.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (value != nullptr && *value != '\0')
      return UiLanguageFromLocaleName(value);
  }
  return kUiLanguageUsEnglish;
}
