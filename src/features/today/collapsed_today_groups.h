#pragma once

#include <QFuture>
#include <QStringList>

#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The device's key-value entry of the collapsed project groups of Today.
inline constexpr const char* collapsedTodayGroupsKey = "today_collapsed";

// The stored keys; none collapsed unless the value is a JSON array of texts.
QStringList collapsedTodayGroupsFrom(const std::optional<QString>& stored);

// Fills the window's set from the store once; a set already there (a toggle meanwhile) stays.
QFuture<void> loadCollapsedTodayGroups(AppServices& appServices);

// Collapses or expands one group, then stores the set without waiting and without syncing it.
void toggleTodayGroup(AppServices& appServices, const QString& key);

} // namespace tavrik::ui
