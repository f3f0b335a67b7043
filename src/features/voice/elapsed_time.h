#pragma once

#include <QString>

namespace tavrik::ui {

// Whole minutes and the remaining seconds, each at least two digits: 75 gives "01:15", 7500 "125:00".
inline QString elapsedTime(int seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace tavrik::ui
