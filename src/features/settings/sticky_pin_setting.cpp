/*
 * Keeps one switch in the database as the string "1" or "0".
 */
#include "features/settings/sticky_pin_setting.h"

namespace tavrik::ui {

namespace {
const QString pinKey = QStringLiteral("sticky_pin_on_start");
}

QFuture<bool> stickyPinOnStart(db::AppDatabase& database)
{
    // A missing value is an empty optional, which compares unequal to "0" and so gives true.
    return database.getValue(pinKey).then(
        [](const std::optional<QString>& value) { return value != QLatin1String("0"); });
}

QFuture<void> setStickyPinOnStart(db::AppDatabase& database, bool on)
{
    return database.setValue(pinKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace tavrik::ui
