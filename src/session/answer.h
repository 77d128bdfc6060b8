// Judging the terminal's answers. One place decides what counts as success, so
// the log pane, ovconfigctl and the bulk worker never disagree.
#pragma once

#include <cjson/cJSON.h>

// Whether the "code" member of a "set_config_rsp" (nullptr when there is none)
// reports success:
//  - a number counts by its integer value, cut toward zero; 0 is success (so
//    0.5 and -0.5 are success, 1 and -1 are not);
//  - a string of decimal digits only (at least one) counts as that number:
//    "0" and "000" are success, "5" is not;
//  - anything else (another string such as "", " 0", "-0" or "abc", true,
//    false, null, an object, an array, no "code" at all) is failure.
bool SetConfigCodeIsSuccess(const cJSON* code);
