// The log pane: a read-only text view that takes the session's pane pieces.
//
// Terminals stream logs fast once logging is on, so the pane keeps the newest
// kLogPaneMaximumLines lines and drops the oldest: an append costs the same
// whether the pane holds a thousand lines or its maximum, and memory stays
// bounded. Texts arriving in a burst are gathered and go into the document
// together when the event loop is next idle; the view stays pinned to the end
// unless the user has scrolled up.
#pragma once

#include <QFont>
#include <QList>
#include <QPlainTextEdit>
#include <QString>

#include "session/log_split.h"

inline constexpr int kLogPaneMaximumLines = 100000;

// Whether every printable ASCII character of font, as this machine renders it,
// takes the same width: what makes dumps and JSON line up.
bool IsFixedPitch(const QFont& font);
// The first of candidates that is fixed-pitch; the first candidate when none is.
QFont FirstFixedPitchFont(const QList<QFont>& candidates);
// The pane's font: the system's fixed font when it really is one (without a
// monospace font installed, fontconfig answers with a proportional one), else
// the first common monospace family that is.
QFont LogPaneFont();

class LogPane : public QPlainTextEdit {
 public:
  explicit LogPane(QWidget* parent = nullptr, int maximumLines = kLogPaneMaximumLines);

  // Appends one logged text's pieces at the end: each piece's text, then a line
  // break where the piece has one. Shows up at the next Flush.
  void Append(const PaneUnit& unit);
  // Puts what was appended since the last flush into the document. Runs by
  // itself once the event loop is idle.
  void Flush();
  // Empties the pane, including what is waiting to be shown.
  void ClearLog();

 private:
  void UseLogFont();

  QString pending_;
  bool flushScheduled_ = false;
  bool logFontSet_ = false;
};
