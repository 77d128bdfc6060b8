/*
 * Words the message for a character that cannot be sent as typed: the problem kind picks one of
 * three texts in the layout's language, then placeholders are filled, "%2" with the trail byte in
 * hex and as a character, "%1" with the character's name.
 */
#include "models/common/text_check.h"

#include <cstdio>

#include "resources/text_check_texts.h"

namespace {

void ReplaceAll(std::string& text, std::string_view mark, const std::string& by) {
  // Searching resumes after the inserted text, so a replacement that itself holds the mark is not
  // scanned again.
  for (size_t pos = text.find(mark); pos != std::string::npos;
       pos = text.find(mark, pos + by.size())) {
    text.replace(pos, mark.size(), by);
  }
}

}  // namespace

std::string UnwritableCharacterMessage(const UnwritableCharacter& character,
                                       LayoutLanguage layout) {
  const LayoutText* text = &TextNotInCodePageMessage;
  if (character.problem == TextProblem::ShellSyntaxTrailByte)
    text = &TextShellSyntaxMessage;
  else if (character.problem == TextProblem::NotFaithfulUtf8)
    text = &TextNotFaithfulUtf8Message;
  std::string message = text->In(layout);
  if (character.problem == TextProblem::ShellSyntaxTrailByte && character.written.size() == 2) {
    const auto byte = static_cast<unsigned char>(character.written[1]);
    char shown[16];
    (void)snprintf(shown, sizeof shown, "0x%02X \"%c\"", byte, byte);
    ReplaceAll(message, "%2", shown);
  }
  ReplaceAll(message, "%1", CharacterName(character.codePoint));
  return message;
}
