// Captions of the language page. The page exists in two layouts only: a
// Simplified Chinese one, whose captions are English words, and a Japanese one.
// The tables fill those two columns; LanguagePageLayout says which of them a
// window shows.
//
// Control IDs: 1007, 1008, 1009 the three language slots (radio buttons, index
// 0 to 2), 1014 save, 1001 the resource package path (the text is its label),
// 1052 the package chooser, 1051 the upload button.
#pragma once

#include "resources/page_texts.h"

// The layout shown for a layout language: Japanese keeps its own; English,
// Simplified Chinese and Traditional Chinese all get the Simplified Chinese one.
LayoutLanguage LanguagePageLayout(LayoutLanguage requested);

extern const ControlText LanguagePageTexts[7];
