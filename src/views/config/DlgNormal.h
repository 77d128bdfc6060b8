// DlgNormal: the configuration page's view. It creates the page's controls in
// the arrangement and with the captions of one layout language, and moves
// values between them and a ConfigForm. The rules of the page live in the
// model (config_form.h) and in the handlers that work on the form.
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "models/config/config_form.h"
#include "models/config/terminal_commands.h"
#include "models/settings/settings_file.h"
#include "resources/language.h"
#include "session/request.h"

class DeviceSession;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class DlgNormal : public QWidget {
  Q_OBJECT

 public:
  // Creates every control as the layout brings it: boxes off, edits empty,
  // lists 1022, 1023, 1030 and 1072 empty, the time zone list holding its 23
  // items with nothing selected, everything enabled, and the controls this
  // layout does not show hidden for good.
  explicit DlgNormal(LayoutLanguage layout, QWidget* parent = nullptr);

  LayoutLanguage Layout() const;

  // The main window's start-up fill: items of lists 1023, 1022, 1030 and 1072
  // from the tables of languageIndex, each inserted at its index; 1023, 1022,
  // 1030 then select their first item and 1072 selects none (its edit box
  // empty). An index outside the four languages fills nothing.
  void FillOptionLists(int languageIndex);

  // Puts every value of the form into the widgets: texts, check states, list
  // selections (an index the list does not have leaves it without selection),
  // the open door type's edit text, the three extra live-detection items when
  // form.liveDetectionDebugItems (appended at 4, 5, 6, once, after the fill's
  // four; they are never taken away again), and the enabled state of every
  // field (form.disabled; IDs that are no field are ignored). Visibility is
  // not part of the form. Texts longer than a field holds are cut to it.
  void WriteForm(const ConfigForm& form);

  // Reads the widgets back into a form (the inverse of WriteForm): texts as
  // the controls hold them, check states, indexes (-1 for none), 1072's edit
  // text, liveDetectionDebugItems from the list's item count, disabled field IDs.
  ConfigForm ReadForm() const;

  // One of the eight buttons by ID; nullptr for any other ID.
  QPushButton* Button(int id) const;

  // What the buttons act on: the session they send through, the simplified
  // mode (only the server and network settings are sent) and the defaults file
  // "set config" stores into. Until then the buttons do nothing.
  void Attach(DeviceSession& session, int simpleMode, std::string defaultsPath = kSettingsFileName);

  // A configuration dump text the session handed over: applied to the form's
  // current values.
  void ApplyDump(const std::string& text);

  // "save config" and "set config": each checks the form first and shows the
  // first check's message instead of going on.
  void SaveConfig();
  void SetConfig();

 signals:
  // Any of the eight buttons was clicked.
  void ButtonClicked(int id);

 private:
  void CreateControls();
  void ArrangeControls();
  void HideWhatTheLayoutHides();
  void ConnectBehaviour();
  void RunButton(int id);
  void ClickAutoIp();
  void ClickStaticIp();
  // Shows a message box; after a check's message the focus goes to its field.
  void ShowMessage(const char* text);
  void FocusFieldOf(const char* message);
  void FocusField(int id);
  // The failed check's message, with the focus on its field.
  void ShowRefusal(const ValidationOutcome& outcome);

  QLabel* Label(int id) const;
  QGroupBox* MakeGroup(const char* key);
  bool HiddenInLayout(int id) const;

  LayoutLanguage layout_;
  std::map<int, QLineEdit*> edits_;
  std::map<int, QCheckBox*> checkBoxes_;
  std::map<int, QComboBox*> lists_;
  std::map<int, QPushButton*> buttons_;
  std::map<int, QLabel*> labels_;
  // Each group box with the controls it frames, for hiding a group whose
  // controls are all hidden.
  std::map<QGroupBox*, std::vector<int>> groupMembers_;

  DeviceSession* session_ = nullptr;
  int simpleMode_ = 0;
  std::string defaultsPath_ = kSettingsFileName;
  // The counters live as long as the page; refused presses take no value.
  SequenceCounter setConfigCounter_;
  TerminalCommandCounters commandCounters_;
};
