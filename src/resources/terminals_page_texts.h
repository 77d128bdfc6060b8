// Captions of the LAN terminals page in each layout language. Every layout
// language has a layout of its own (Traditional Chinese for Taiwan, Hong Kong
// and Macao alike), and no layout hides a control, so there is no visibility
// table. The list's column titles are the same everywhere (TerminalListColumns).
//
// Control IDs: 1007 select all, 1008 unselect all, 1001 server IP and 1002
// server port (the text is the label beside the edit box), 1049 the bulk save
// button, 1050 reboot after save, 1005 auto-copy of serial numbers.
#pragma once

#include "resources/page_texts.h"

extern const ControlText TerminalsPageTexts[7];

// The status line under the list, a printf format with the UDP port (%u) and,
// for the failure, the system's reason (%s).
extern const LayoutText kListeningStatusFormat;
extern const LayoutText kNotListeningStatusFormat;
