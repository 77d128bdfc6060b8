// Texts typed for a terminal are checked before anything is sent: a character
// the terminal's code page lacks would arrive as "?" (another network, another
// server, another command), and a double-byte character ending in a shell's
// syntax byte would make the terminal's shell run something else than typed.
// The pages show the message and put the focus on the field; the command line
// prints it in English.
#pragma once

#include <string>

#include "resources/language.h"
#include "support/text_encoding.h"

// What is said about the character, in the layout's language (UTF-8), from
// the texts of resources/text_check_texts.h.
std::string UnwritableCharacterMessage(const UnwritableCharacter& character, LayoutLanguage layout);
