#pragma once
// The hourglass while a step runs; the normal cursor comes back when the
// scope ends, also when the step throws.

#include <QCursor>
#include <QGuiApplication>

class TKVWaitCursor
{
public:
    TKVWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TKVWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TKVWaitCursor(const TKVWaitCursor &) = delete;
    TKVWaitCursor &operator=(const TKVWaitCursor &) = delete;
};
