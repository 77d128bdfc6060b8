// DlgDeviceInfo: the LAN terminals page's view. It creates the terminal list,
// the select/unselect actions and the bulk server configuration controls with
// the captions of one layout language, and keeps the page's start-up state
// (server address and port, the clipboard prefix and suffix).
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <string>

#include "pages/terminals/terminals_state.h"
#include "resources/language.h"

class QLineEdit;
class QTableWidget;

class DlgDeviceInfo : public QWidget {
  Q_OBJECT

 public:
  // Every layout language has its own layout. The list starts empty, both
  // boxes unchecked, both edit boxes empty.
  explicit DlgDeviceInfo(LayoutLanguage layout, QWidget* parent = nullptr);

  LayoutLanguage Layout() const { return layout_; }

  // Sets the texts of 1001 and 1002 and keeps the clipboard prefix and suffix.
  void WriteState(const TerminalsPageState& state);
  // The texts of 1001 and 1002 as the boxes hold them, and the kept prefix and suffix.
  TerminalsPageState ReadState() const;

  // List 1048: five columns with the fixed titles and widths, grid lines,
  // whole-row selection that stays shown without the focus, never sorted.
  QTableWidget* TerminalList() const { return terminalList_; }

  // Appends a row with the five column texts (device IP, server address,
  // version, MAC, type) and an unchecked check box; returns its index.
  int AppendTerminalRow(const std::array<QString, 5>& texts);

 signals:
  // A button, check box or radio button of the page was clicked.
  void ButtonClicked(int id);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  LayoutLanguage layout_;
  QTableWidget* terminalList_ = nullptr;
  QLineEdit* serverIp_ = nullptr;
  QLineEdit* serverPort_ = nullptr;
  std::string clipboardPrefix_;
  std::string clipboardSuffix_;
};
