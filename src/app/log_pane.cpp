#include "app/log_pane.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

#include "views/common/view_support.h"

bool IsFixedPitch(const QFont& font) {
  if (QFontInfo(font).fixedPitch())
    return true;
  // Fonts that fontconfig calls dual-width (CJK monospace) still line up ASCII.
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QLatin1Char(' '));
  for (char c = '!'; c <= '~'; ++c) {
    if (metrics.horizontalAdvance(QLatin1Char(c)) != width)
      return false;
  }
  return true;
}

QFont FirstFixedPitchFont(const QList<QFont>& candidates) {
  for (const QFont& font : candidates) {
    if (IsFixedPitch(font))
      return font;
  }
  return candidates.isEmpty() ? QFont() : candidates.front();
}

QFont LogPaneFont() {
  const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QList<QFont> candidates = {system};
  for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Noto Mono",
                             "Courier New", "Noto Sans Mono CJK SC"}) {
    QFont font = system;  // same size
    font.setFamily(QString::fromLatin1(family));
    font.setStyleHint(QFont::TypeWriter);
    candidates.push_back(font);
  }
  return FirstFixedPitchFont(candidates);
}

LogPane::LogPane(QWidget* parent, int maximumLines)
    : QPlainTextEdit(parent), maximumLines_(maximumLines) {
  setReadOnly(true);
  setUndoRedoEnabled(false);  // the pane's history would grow without end
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LogPane::UseLogFont() {
  if (logFontSet_)
    return;
  logFontSet_ = true;
  // Terminals print tables and formatted JSON: a fixed font, tabs of four
  // columns, with exact advances (rounded ones would put the stops between two
  // columns). Loading the font takes a good part of the window's start, so it
  // waits for the first text.
  setFont(LogPaneFont());
  setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')) * 4);
}

void LogPane::Append(const PaneUnit& unit) {
  for (const PanePiece& piece : unit) {
    QString text = FromU16(piece.text);
    // Qt would start a new line at a lone carriage return; terminals end their
    // lines with "\r\n", which would show every line twice spaced.
    text.remove(QLatin1Char('\r'));
    AddToLastLine(text);
    if (piece.lineBreak) {
      pending_ += QLatin1Char('\n');
      lastLineLength_ = 0;
    }
  }
  if (!flushScheduled_ && !pending_.isEmpty()) {
    flushScheduled_ = true;
    // At the next turn of the event loop, but not sooner than kLogPaneFlushIntervalMs
    // after the last flush: what a flush costs beyond its lines (layout of the
    // document's size, the scroll bar, a repaint) is paid 50 times a second at
    // most, however many texts a second arrive.
    const qint64 sinceLast = lastFlush_.isValid() ? lastFlush_.elapsed() : kLogPaneFlushIntervalMs;
    QTimer::singleShot(static_cast<int>(std::max<qint64>(0, kLogPaneFlushIntervalMs - sinceLast)),
                       Qt::PreciseTimer, this, &LogPane::Flush);
  }
}

void LogPane::AddToLastLine(QStringView text) {
  for (qsizetype start = 0; start < text.size();) {
    if (text[start] == QLatin1Char('\n')) {
      pending_ += QLatin1Char('\n');
      lastLineLength_ = 0;
      ++start;
      continue;
    }
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
      end = text.size();
    qsizetype take = std::min<qsizetype>(end - start, kLogPaneLongestLine - lastLineLength_);
    // A character made of two units stays whole on one line.
    if (take > 0 && start + take < end && text[start + take - 1].isHighSurrogate())
      --take;
    if (take <= 0) {
      pending_ += QLatin1Char('\n');
      lastLineLength_ = 0;
      continue;
    }
    pending_ += text.mid(start, take);
    lastLineLength_ += static_cast<int>(take);
    start += take;
  }
}

void LogPane::Flush() {
  flushScheduled_ = false;
  if (pending_.isEmpty())
    return;
  lastFlush_.start();
  UseLogFont();
  QScrollBar* bar = verticalScrollBar();
  const int top = bar->value();
  const bool pinned = top >= bar->maximum();
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(pending_);
  pending_.clear();
  const int droppedLines = DropOldestLines();
  if (pinned)
    bar->setValue(bar->maximum());
  else
    bar->setValue(std::max(0, top - droppedLines));  // what the user reads stays in view
}

int LogPane::DropOldestLines() {
  // The document's own maximum block count walks the dropped lines one by one
  // and lays each out again; one selection by position lays out nothing. It is
  // an edit of its own, so the layout only looks at the start of the document.
  const int excess = document()->blockCount() - maximumLines_;
  if (maximumLines_ <= 0 || excess <= 0)
    return 0;
  const QTextBlock firstKept = document()->findBlockByNumber(excess);
  // The scroll bar counts lines as shown, a wrapped line as several.
  const int shownLines = firstKept.firstLineNumber();
  QTextCursor oldest(document());
  oldest.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
  oldest.removeSelectedText();
  return shownLines;
}

void LogPane::ClearLog() {
  pending_.clear();
  lastLineLength_ = 0;
  clear();
}
