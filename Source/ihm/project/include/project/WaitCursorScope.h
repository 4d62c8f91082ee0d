// The wait cursor over the application for a scope, put back however the
// scope ends.
#pragma once

#include <QCursor>
#include <QGuiApplication>

class WaitCursorScope {
public:
    WaitCursorScope() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursorScope() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};
