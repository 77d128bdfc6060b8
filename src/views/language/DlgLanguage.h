// DlgLanguage: the language page's view. It creates the three language slots,
// the save button and the resource package controls with the captions of the
// layout shown, moves the start-up state between them and a
// LanguagePageState, and turns the buttons into model calls: "save"
// (language_request.h) and the resource package upload
// (models/upload/package_upload.h).
#pragma once

#include <QWidget>

#include <array>
#include <string>

#include "models/language/language_state.h"
#include "resources/language.h"
#include "session/request.h"

class DeviceSession;
class QButtonGroup;
class QLineEdit;

class DlgLanguage : public QWidget {
  Q_OBJECT

 public:
  // The page has a Simplified Chinese and a Japanese layout only; any other
  // layout language gets the Simplified Chinese one (LanguagePageLayout).
  // Slot 1007 starts checked.
  explicit DlgLanguage(LayoutLanguage layout, QWidget* parent = nullptr);

  // The layout actually shown.
  LayoutLanguage Layout() const { return layout_; }

  // Checks slot state.languageIndex (none outside 0 to 2). A non-empty
  // state.slotCaptions[i] becomes slot i's caption; an empty one puts the
  // layout's caption back.
  void WriteState(const LanguagePageState& state);

  // The checked slot (-1 when none is) and the captions the last WriteState
  // gave (empty where the layout's caption stands).
  LanguagePageState ReadState() const;

  // The session the buttons send through and log to; until then they do nothing.
  void Attach(DeviceSession& session);

 signals:
  // A button or radio button of the page was clicked.
  void ButtonClicked(int id);

 private:
  void RunButton(int id);

  LayoutLanguage layout_;
  QButtonGroup* slotGroup_ = nullptr;  // ids are the language indexes
  std::array<std::u16string, 3> slotCaptions_;
  QLineEdit* packagePath_ = nullptr;

  DeviceSession* session_ = nullptr;
  // The counters live as long as the page.
  SequenceCounter languageCounter_;
  SequenceCounter packageCounter_;
};
