/*
 * Reports a character that cannot be written through the current Dialogs, then puts the focus on
 * the field it came from. In a line edit, the caret goes just before that character.
 */
#include "views/common/text_refusal.h"

#include <QLineEdit>
#include <QWidget>

#include "models/common/text_check.h"
#include "views/common/dialogs.h"
#include "views/common/view_support.h"

void ShowUnwritableCharacter(QWidget* page, QWidget* field, const UnwritableCharacter& character,
                             LayoutLanguage layout) {
  CurrentDialogs().ShowMessage(page, ApplicationName(),
                               FromUtf8(UnwritableCharacterMessage(character, layout).c_str()));
  if (field == nullptr)
    return;
  field->setFocus(Qt::OtherFocusReason);
  // The character stays where it is; the caret goes in front of it.
  if (auto* edit = qobject_cast<QLineEdit*>(field))
    edit->setCursorPosition(static_cast<int>(character.offset));
}
