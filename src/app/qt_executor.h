// Posting work to the UI thread: Qt's queued invocation on a context object.
// Work posted from any thread runs on the context's thread in posting order,
// and work still queued when the context goes away is dropped.
#pragma once

#include <QObject>

#include "session/executor.h"

class QtExecutor : public Executor {
 public:
  explicit QtExecutor(QObject* context) : context_(context) {}
  void Post(std::function<void()> work) override;

 private:
  QObject* context_;
};
