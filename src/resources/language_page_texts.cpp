// The language page's captions. Only the Simplified Chinese and the Japanese
// layouts exist; the other columns stay empty and LanguagePageLayout never
// picks them.
#include "resources/language_page_texts.h"

LayoutLanguage LanguagePageLayout(LayoutLanguage requested) {
  return requested == LayoutLanguage::Japanese ? LayoutLanguage::Japanese
                                               : LayoutLanguage::SimplifiedChinese;
}

const ControlText LanguagePageTexts[7] = {
    {1007, {{nullptr, "中文-chinese", nullptr, "日本語"}}},
    {1008, {{nullptr, "english", nullptr, "英語"}}},
    {1009, {{nullptr, "3rd", nullptr, "その他"}}},
    {1014, {{nullptr, "save ", nullptr, "保存"}}},
    {1001, {{nullptr, "update ui res", nullptr, "UIファイル"}}},
    {1052, {{nullptr, "select ui file", nullptr, "選択"}}},
    {1051, {{nullptr, "update ui file", nullptr, "更新"}}},
};
