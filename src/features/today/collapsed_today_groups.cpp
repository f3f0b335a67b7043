/*
 * Keeps the set of collapsed groups in a provider and mirrors it to the key-value store as JSON.
 * The provider leads: loading fills it only while it has no value, and a toggle changes it first
 * and writes afterwards.
 */
#include "features/today/collapsed_today_groups.h"

#include "core/app_services.h"
#include "data/db/app_database.h"
#include "platform/json.h"

#include <QDebug>

namespace tavrik::ui {

QStringList collapsedTodayGroupsFrom(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return {};
    const std::optional<Json> parsed = parseJson(*stored);
    if (!parsed || !parsed->is_array())
        return {};
    QStringList keys;
    for (const Json& item : *parsed) {
        // A single item that is not a text discards the whole list, not just that item.
        if (!item.is_string())
            return {};
        const QString key = fromStd(item.get<std::string>());
        // Each key is kept once, because toggleTodayGroup() removes one copy: a second would leave
        // the group collapsed.
        if (!keys.contains(key))
            keys << key;
    }
    return keys;
}

QFuture<void> loadCollapsedTodayGroups(AppServices& appServices)
{
    if (appServices.collapsedTodayGroupsProvider.value())
        return QtFuture::makeReadyFuture();
    AppServices* container = &appServices;
    return appServices.databaseProvider.read()
        .getValue(QString::fromLatin1(collapsedTodayGroupsKey))
        .then(&appServices,
              [container](const std::optional<QString>& stored) {
                  // Tested again, since a toggle may have set the value while the read was under
                  // way.
                  if (!container->collapsedTodayGroupsProvider.value())
                      container->collapsedTodayGroupsProvider.set(collapsedTodayGroupsFrom(stored));
              })
        .onFailed(&appServices, [container](const std::exception& error) {
            qDebug().noquote() << "today: collapsed groups not read:" << error.what();
            // After a failed read an empty set counts as loaded, so later calls do not read again.
            if (!container->collapsedTodayGroupsProvider.value())
                container->collapsedTodayGroupsProvider.set(QStringList{});
        });
}

void toggleTodayGroup(AppServices& appServices, const QString& key)
{
    QStringList keys = appServices.collapsedTodayGroupsProvider.value().value_or(QStringList{});
    // With a and b collapsed, toggling a leaves b; toggling it again gives b, a.
    if (!keys.removeOne(key))
        keys << key;
    appServices.collapsedTodayGroupsProvider.set(keys);
    Json stored = Json::array();
    for (const QString& item : keys)
        stored.push_back(toStd(item));
    // A failed write keeps the toggle for this window; the next toggle stores the set again.
    appServices.databaseProvider.read()
        .setValue(QString::fromLatin1(collapsedTodayGroupsKey), dumpJson(stored))
        .onFailed([](const std::exception& error) {
            qDebug().noquote() << "today: collapsed groups not stored:" << error.what();
        });
}

} // namespace tavrik::ui
