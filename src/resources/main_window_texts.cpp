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
  static const AboutBoxTexts chinese = {"关于 OVConfigTool", "OVConfigTool，1.0 版", "确定"};
  static const AboutBoxTexts japanese = {"关于 MZTool", "MZTool，1.0 版", "确定"};
  return layout == LayoutLanguage::Japanese ? japanese : chinese;
}
