// DlgAdapter: the protocol adapter page's view. It creates the page's controls
// with the captions of one layout language, moves the start-up state between
// them and an AdapterPageState, and turns the buttons into model calls: "save"
// (adapter_requests.h), Wi-Fi "connect" (wifi_command.h) and the application
// package upload (models/upload/package_upload.h).
#pragma once

#include <QWidget>

#include "models/adapter/adapter_state.h"
#include "resources/language.h"
#include "session/request.h"

class DeviceSession;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

class DlgAdapter : public QWidget {
  Q_OBJECT

 public:
  // Creates the controls as the layout brings them: radio 1007 checked, the
  // interface list empty, the encryption list holding its two types with none
  // selected, and what this layout does not show hidden.
  explicit DlgAdapter(LayoutLanguage layout, QWidget* parent = nullptr);

  // Every layout language has its own layout, so this is the one asked for.
  LayoutLanguage Layout() const { return layout_; }

  // The main window's start-up fill of list 1026: the two interface items of
  // languageIndex, item 0 selected. An index outside the four languages leaves
  // the list empty.
  void FillInterfaceList(int languageIndex);

  // Checks the radio button of state.protocolIndex (none outside 0 to 5),
  // selects state.interfaceIndex in list 1026 (-1, or an item the list does not
  // have, selects none) and shows or hides radio buttons 1008 to 1011 as
  // state.radioVisibility says; other IDs in the map are ignored, and a button
  // the map does not name keeps its visibility.
  void WriteState(const AdapterPageState& state);

  // protocolIndex of the checked radio button (-1 when none is), the selected
  // interface item (-1 for none), and the visibility of 1008 to 1011 (four
  // entries, true for shown).
  AdapterPageState ReadState() const;

  // The session the buttons send through and log to; until then they do nothing.
  void Attach(DeviceSession& session);

 signals:
  // A button, check box or radio button of the page was clicked.
  void ButtonClicked(int id);

 private:
  void RunButton(int id);

  LayoutLanguage layout_;
  QButtonGroup* protocolGroup_ = nullptr;  // ids are the protocol indexes
  QComboBox* interfaceList_ = nullptr;
  QLineEdit* wifiNetworkName_ = nullptr;
  QLineEdit* wifiPassword_ = nullptr;
  QComboBox* wifiEncryptionType_ = nullptr;
  QLineEdit* packagePath_ = nullptr;
  QPushButton* save_ = nullptr;

  DeviceSession* session_ = nullptr;
  // The counters live as long as the page.
  SequenceCounter protocolCounter_;
  SequenceCounter packageCounter_;
};
