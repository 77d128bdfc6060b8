#include "resources/main_window_texts.h"

//                                English, Simplified Chinese, Traditional Chinese, Japanese
const ControlText kMainWindowTexts[3] = {
    {main_window::IDC_CONNECT, {{"connect", "连接", "連接", "接続"}}},
    {main_window::IDC_CLEAR_LOG, {{"clear log", "清空日志", "清空日誌", "ログクリア"}}},
    {main_window::IDC_ADDRESS, {{"Terminal IP:", "设备地址：", "設備地址：", "デバイスIP："}}},
};

const char* const kAboutMenuText = "关于 OVConfigTool(&A)...";
const char* const kAboutButtonText = "?";
const char* const kCalibrationSucceededMessage = "校准成功";

const AboutBoxTexts& AboutBoxTextsFor(LayoutLanguage layout) {
  // In the order of LayoutLanguage. The Japanese version keeps its own texts as
  // they have always been.
  static const AboutBoxTexts versions[kLayoutLanguageCount] = {
      {"About OVConfigTool", "OVConfigTool, Version 1.0", "OK"},
      {"关于 OVConfigTool", "OVConfigTool，1.0 版", "确定"},
      {"關於 OVConfigTool", "OVConfigTool，1.0 版", "確定"},
      {"关于 MZTool", "MZTool，1.0 版", "确定"},
  };
  return versions[static_cast<int>(layout)];
}
