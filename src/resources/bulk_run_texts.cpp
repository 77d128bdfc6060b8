/*
 * Gives the bulk run's refusals in the window's layout language. A refusal is matched by its
 * English text rather than by its pointer, so a message the engine keeps as its own copy, such as
 * save_to_all.h's kServerIpTooLong, still finds its translation here.
 */
#include "resources/bulk_run_texts.h"

#include <cstring>
#include <initializer_list>

const LayoutText kServerIpInvalidText = {
    {"server ip is invalid", "服务器ip无效", "服務器IP無效", "サーバーIPが無効です"}};

const LayoutText kServerIpTooLongText = {{
    "server IP is too long (at most 31 characters)",
    "服务器IP过长（最多31个字符）",
    "服務器IP過長（最多31個字元）",
    "サーバーIPが長すぎます（最大31文字）",
}};

const char* BulkRunRefusalText(const char* refusal, LayoutLanguage layout) {
  if (refusal == nullptr)
    return nullptr;
  for (const LayoutText* text : {&kServerIpInvalidText, &kServerIpTooLongText}) {
    if (std::strcmp(refusal, text->In(LayoutLanguage::English)) == 0)
      return text->In(layout);
  }
  // Refusals with no entry here, such as "save to all is running!", come back unchanged, in
  // English.
  return refusal;
}
