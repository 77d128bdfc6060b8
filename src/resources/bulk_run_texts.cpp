#include "resources/bulk_run_texts.h"

#include <cstring>
#include <initializer_list>

const LayoutText kServerIpInvalidText = {
    {"server ip is invalid", "服务器ip无效", "服務器IP無效", "サーバーIPが無効です"}};

const char* BulkRunRefusalText(const char* refusal, LayoutLanguage layout) {
  if (refusal == nullptr)
    return nullptr;
  for (const LayoutText* text : {&kServerIpInvalidText}) {
    if (std::strcmp(refusal, text->In(LayoutLanguage::English)) == 0)
      return text->In(layout);
  }
  return refusal;
}
