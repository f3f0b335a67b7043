#pragma once

#include <QScopeGuard>
#include <QtGlobal>

#include <ctime>

namespace tavrik::test {

// Runs the rest of the scope in another time zone; the zone of the test run comes back afterwards.
[[nodiscard]] inline auto inZone(const char* zone)
{
    const QByteArray previous = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    tzset();
    return qScopeGuard([previous, wasSet] {
        if (wasSet)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    });
}

} // namespace tavrik::test
