/*
 * Runs each posted piece of work on the context object's thread by queuing it through Qt's
 * invokeMethod.
 */
#include "app/qt_executor.h"

#include <QMetaObject>

void QtExecutor::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}
