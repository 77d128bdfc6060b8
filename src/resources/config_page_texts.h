// The configuration page's captions in each layout language (English,
// Simplified Chinese, Traditional Chinese, Japanese) and what each layout
// creates hidden. Texts are UTF-8; no caption of this page lives in its view.
#pragma once

#include <cstddef>

#include "resources/page_texts.h"

namespace config_page {

// The page's group boxes. The view names each one GroupName(key), "group.<key>".
inline constexpr const char* kGroupServer = "server";
inline constexpr const char* kGroupNetwork = "network";
inline constexpr const char* kGroupFunctions = "functions";
inline constexpr const char* kGroupParameters = "parameters";
inline constexpr const char* kGroupDebug = "debug";
inline constexpr const char* kGroupOutsideSystem = "outside_system";

struct GroupText {
  const char* key;
  LayoutText title;
};

inline constexpr size_t kControlCaptionCount = 21;
inline constexpr size_t kFieldLabelCount = 20;
inline constexpr size_t kGroupCount = 6;
inline constexpr size_t kHiddenControlCount = 8;

// The own caption of each button and check box.
extern const ControlText ControlCaptions[kControlCaptionCount];
// The label beside each edit box and list.
extern const ControlText FieldLabels[kFieldLabelCount];
extern const GroupText GroupTitles[kGroupCount];
// The controls some layout creates hidden; they stay hidden for the whole run.
// A hidden field takes its label along, and a group whose fields are all
// hidden goes too (the outside-system group with 1065).
extern const ControlVisibility LayoutVisibility[kHiddenControlCount];

// The title of a group by key; nullptr for a key the page does not have.
const char* FindGroupTitle(const char* key, LayoutLanguage layout);

}  // namespace config_page
