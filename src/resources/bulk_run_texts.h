// Messages of the Terminals tab's bulk run ("save server config to select
// devices") that the window shows in its layout language. The English text is
// also the one the engine's checks give and ovconfigctl prints.
#pragma once

#include "resources/page_texts.h"

// The server IP box holds no IPv4 address or host name.
extern const LayoutText kServerIpInvalidText;
// The server IP box holds more than the request's field takes.
extern const LayoutText kServerIpTooLongText;

// The text to show for one of the bulk run's refusals in a layout: the
// layout's text where this file has one for refusal (an English text), else
// refusal itself.
const char* BulkRunRefusalText(const char* refusal, LayoutLanguage layout);
