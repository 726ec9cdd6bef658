#include "Settle.h"

#include <QGuiApplication>
#include <QObject>
#include <QTest>

namespace settle {

bool QueuedWork() {
    // Queued behind everything posted so far; dropped with `context` if the bound passes.
    QObject context;
    bool ran = false;
    QMetaObject::invokeMethod(
        &context, [&ran] { ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&ran] { return ran; }, 5000);
}

bool InputAndQueuedWork() {
    QGuiApplication::sync();
    return QueuedWork();
}

} // namespace settle
