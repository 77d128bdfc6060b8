// The LAN terminals page's captions: English, Simplified Chinese, Traditional
// Chinese, Japanese.
#include "resources/terminals_page_texts.h"

// FindText reads this table by control ID, so the order of the rows does not matter, and an ID not
// listed gives nullptr. Every row fills all four columns, so no layout lacks a caption.
const ControlText TerminalsPageTexts[7] = {
    {1007, {{"select all", "全选", "全選", "全てチェック"}}},
    {1008, {{"unselect all", "全不选", "取消全選", "全て外す"}}},
    {1001, {{"server IP", "服务器ip", "服務器IP", "サーバーIP"}}},
    {1002, {{"server port", "服务器端口", "服務器端口", "ポート番号"}}},
    {1049,
     {{"save server config to select devices", "批量保存服务器配置到选中设备",
       "批量保存服務器配置到選中設備", "サーバー設定をデバイスにコピー"}}},
    {1050,
     {{"reboot device after save", "保存设置后重启设备", "保存設置後重啟設備", "保存して再起動"}}},
    {1005,
     {{"auto copy SN to clipboard", "自动复制SN到剪切板", "自動複製SN到剪切板",
       "自動的にSNコピー"}}},
};

// A printf format that takes the port as an unsigned value.
const LayoutText kListeningStatusFormat = {{"listening on UDP port %u", "正在监听UDP端口 %u",
                                            "正在監聽UDP端口 %u", "UDPポート %u で待ち受け中"}};
// The port comes first and the reason string second, so the arguments must be passed in that
// order.
const LayoutText kNotListeningStatusFormat = {{"cannot listen on UDP port %u: %s",
                                               "无法监听UDP端口 %u：%s", "無法監聽UDP端口 %u：%s",
                                               "UDPポート %u で待ち受けできません: %s"}};
