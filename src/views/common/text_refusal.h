// A typed text that cannot go to the terminal as typed: the page says which
// character, in the window's layout language, and puts the focus on the field.
#pragma once

#include "resources/language.h"
#include "support/text_encoding.h"

class QWidget;

void ShowUnwritableCharacter(QWidget* page, QWidget* field, const UnwritableCharacter& character,
                             LayoutLanguage layout);
