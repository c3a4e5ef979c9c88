#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>

// The busy pointer over the whole application while alive, restored on every path out.
class BusyPointer {
public:
    BusyPointer() {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Sent to the display now, before the work holds the event loop up.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
