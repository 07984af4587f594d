// Waits on the event queue rather than on the clock, for checks that something did NOT happen:
// once a marker posted now has come back, everything posted before it has been handled.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

namespace testsupport {

// Whether the marker came back within `timeoutMs`; false means the loop is stuck.
inline bool postedEventsHandled(int timeoutMs = 10000) {
    bool back = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&back] { back = true; });
    return QTest::qWaitFor([&back] { return back; }, timeoutMs);
}

} // namespace testsupport
