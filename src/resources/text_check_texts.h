// Messages of the window when a typed text cannot go to the terminal as typed.
// "%1" is the character as CharacterName gives it ("😀" (U+1F600)); in the
// shell-syntax message "%2" is the byte the character ends in (0x7C "|").
#pragma once

#include "resources/page_texts.h"

// The character has no form in the terminal's code page: it would arrive as "?".
extern const LayoutText TextNotInCodePageMessage;
// The character's double-byte form ends in a byte the terminal's shell reads
// as its own syntax (a pipe, an escape, a command substitution, ...).
extern const LayoutText TextShellSyntaxMessage;
// The device name goes in UTF-8: an unpaired surrogate, or U+FFFD left by a
// reading that failed, would not send what the field was meant to hold.
extern const LayoutText TextNotFaithfulUtf8Message;
