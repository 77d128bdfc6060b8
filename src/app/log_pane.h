// The log pane: a read-only text view that takes the session's pane pieces.
//
// Terminals stream logs fast once logging is on, so the pane keeps the newest
// kLogPaneMaximumLines lines and drops the oldest: an append costs the same
// whether the pane holds a thousand lines or its maximum, and memory stays
// bounded. Texts arriving in a burst are gathered and go into the document
// together when the event loop is next idle, but not sooner than
// kLogPaneFlushIntervalMs after the previous flush: a stream of thousands of lines
// a second goes in at most 50 batches a second, and a text after a quiet spell
// shows at once. The view stays pinned to the end unless the user has scrolled up;
// then the lines in view stay in view while the oldest lines are dropped.
// Texts without a line break continue the line, up to kLogPaneLongestLine
// characters; then a new line starts. Every flush lays out the last line again,
// so a line that grew without end (a terminal sending tiny texts without line
// breaks) would make each flush slower than the last, until the window froze.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QPlainTextEdit>
#include <QString>

#include "session/log_split.h"

inline constexpr int kLogPaneMaximumLines = 100000;
inline constexpr int kLogPaneFlushIntervalMs = 20;
inline constexpr int kLogPaneLongestLine = 8192;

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
  // Puts what was appended since the last flush into the document, dropping
  // the oldest lines beyond the maximum. Runs by itself (see above).
  void Flush();
  // Empties the pane, including what is waiting to be shown.
  void ClearLog();

 private:
  void UseLogFont();
  // Returns how many lines, as shown, went.
  int DropOldestLines();
  // Adds text to what waits for the next flush, breaking the line where it
  // would pass kLogPaneLongestLine characters.
  void AddToLastLine(QStringView text);

  int maximumLines_;
  QString pending_;
  int lastLineLength_ = 0;  // characters of the last line, shown or pending
  bool flushScheduled_ = false;
  QElapsedTimer lastFlush_;
  bool logFontSet_ = false;
};
