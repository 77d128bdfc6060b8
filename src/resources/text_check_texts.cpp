/*
 * Fills the three messages the header declares, one column per layout language in LayoutLanguage
 * order. Every column keeps the %1 and %2 placeholders, so one substitution works whatever layout
 * is shown.
 */
#include "resources/text_check_texts.h"

const LayoutText TextNotInCodePageMessage = {{
    "%1 cannot be written in the terminal's code page.",
    "%1 无法用终端的代码页表示。",
    "%1 無法用終端的代碼頁表示。",
    "%1 は端末のコードページで表せません。",
}};

const LayoutText TextShellSyntaxMessage = {{
    "%1 ends in the byte %2 in the terminal's code page, which the terminal's shell would read "
    "as a command character.",
    "%1 在终端的代码页中以字节 %2 结尾，终端的 shell 会把该字节当作命令字符。",
    "%1 在終端的代碼頁中以位元組 %2 結尾，終端的 shell 會把該位元組當作命令字元。",
    "%1 は端末のコードページではバイト %2 "
    "で終わり、端末のシェルはそれをコマンドの記号として読みます。",
}};

const LayoutText TextNotFaithfulUtf8Message = {{
    "%1 cannot be sent faithfully in UTF-8.",
    "%1 无法按原样以 UTF-8 发送。",
    "%1 無法按原樣以 UTF-8 發送。",
    "%1 は UTF-8 で正しく送れません。",
}};
