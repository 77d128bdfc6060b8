// The shape of every page's caption tables: one text per layout language, looked
// up by control ID. Each page's texts live in their own file beside this one.
#pragma once

#include <cstddef>

#include "resources/language.h"

// A text in each layout language, in the order of LayoutLanguage: English,
// Simplified Chinese, Traditional Chinese, Japanese. nullptr where a layout has none.
struct LayoutText {
  const char* text[kLayoutLanguageCount];
  const char* In(LayoutLanguage layout) const { return text[static_cast<int>(layout)]; }
};

// The caption of a control: a button's, check box's or radio button's own text,
// or the text of the label beside an edit box or list.
struct ControlText {
  int id;
  LayoutText text;
};

// Controls a layout creates hidden (and that never become visible at run time,
// unless the page's own rules say otherwise).
struct ControlVisibility {
  int id;
  bool hidden[kLayoutLanguageCount];
  bool HiddenIn(LayoutLanguage layout) const { return hidden[static_cast<int>(layout)]; }
};

// Looks a control up in a table; nullptr when it is not there or has no text in that layout.
template <size_t N>
const char* FindText(const ControlText (&table)[N], int id, LayoutLanguage layout) {
  for (const ControlText& entry : table) {
    if (entry.id == id)
      return entry.text.In(layout);
  }
  return nullptr;
}

template <size_t N>
bool IsHidden(const ControlVisibility (&table)[N], int id, LayoutLanguage layout) {
  for (const ControlVisibility& entry : table) {
    if (entry.id == id)
      return entry.HiddenIn(layout);
  }
  return false;
}
