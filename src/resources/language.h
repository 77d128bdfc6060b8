// The tool's own language: LanguageIndex picks the entry of every language
// table, the layout language picks which caption set a window shows. Both come
// from a Windows-style user-interface language identifier; on Linux that
// identifier is derived from the locale.
#pragma once

#include <cstdint>

enum LanguageIndexValue : int {
  kLanguageSimplifiedChinese = 0,
  kLanguageTraditionalChinese = 1,
  kLanguageEnglish = 2,
  kLanguageJapanese = 3,
};
inline constexpr int kLanguageCount = 4;

// The caption sets the windows come in. Traditional Chinese stands for the
// Taiwan, Hong Kong and Macao layouts, which share their captions.
enum class LayoutLanguage : int {
  English = 0,
  SimplifiedChinese = 1,
  TraditionalChinese = 2,
  Japanese = 3
};
inline constexpr int kLayoutLanguageCount = 4;

inline constexpr uint16_t kUiLanguageChinaChinese = 0x0804;
inline constexpr uint16_t kUiLanguageTaiwanChinese = 0x0404;
inline constexpr uint16_t kUiLanguageHongKongChinese = 0x0C04;
inline constexpr uint16_t kUiLanguageSingaporeChinese = 0x1004;
inline constexpr uint16_t kUiLanguageMacaoChinese = 0x1404;
inline constexpr uint16_t kUiLanguageJapanese = 0x0411;
inline constexpr uint16_t kUiLanguageUsEnglish = 0x0409;
inline constexpr uint16_t kUiLanguageGerman = 0x0407;

// Low byte 0x04 (Chinese): 0 for 0x0804, 1 for every other Chinese; low byte
// 0x11 (Japanese): 3; anything else 2.
int LanguageIndexFromUiLanguage(uint16_t uiLanguage);

// The layout the platform would pick: Simplified Chinese for mainland China and
// Singapore, Traditional Chinese for Taiwan, Hong Kong and Macao, Japanese for
// Japanese, English for everything else.
LayoutLanguage LayoutLanguageFromUiLanguage(uint16_t uiLanguage);

// The identifier for a locale name such as "zh_CN.UTF-8", "ja_JP" or "de_DE@euro":
// zh_CN 0x0804, zh_TW 0x0404, zh_HK 0x0C04, zh_SG 0x1004, zh_MO 0x1404, ja 0x0411,
// de 0x0407, en_US and anything unknown 0x0409.
uint16_t UiLanguageFromLocaleName(const char* locale);

// From the environment: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty.
uint16_t UiLanguageFromEnvironment();
