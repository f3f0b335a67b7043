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
        if (!item.is_string())
            return {};
        const QString key = fromStd(item.get<std::string>());
        if (!keys.contains(key))
            keys << key;
    }
    return keys;
}

QFuture<void> loadCollapsedTodayGroups(AppServices& providers)
{
    if (providers.collapsedTodayGroupsProvider.value())
        return QtFuture::makeReadyFuture();
    AppServices* container = &providers;
    return providers.databaseProvider.read()
        .getValue(QString::fromLatin1(collapsedTodayGroupsKey))
        .then(&providers,
              [container](const std::optional<QString>& stored) {
                  if (!container->collapsedTodayGroupsProvider.value())
                      container->collapsedTodayGroupsProvider.set(collapsedTodayGroupsFrom(stored));
              })
        .onFailed(&providers, [container](const std::exception& error) {
            qDebug().noquote() << "today: collapsed groups not read:" << error.what();
            if (!container->collapsedTodayGroupsProvider.value())
                container->collapsedTodayGroupsProvider.set(QStringList{});
        });
}

void toggleTodayGroup(AppServices& providers, const QString& key)
{
    QStringList keys = providers.collapsedTodayGroupsProvider.value().value_or(QStringList{});
    if (!keys.removeOne(key))
        keys << key;
    providers.collapsedTodayGroupsProvider.set(keys);
    Json stored = Json::array();
    for (const QString& item : keys)
        stored.push_back(toStd(item));
    // A failed write keeps the toggle for this window; the next toggle stores the set again.
    providers.databaseProvider.read()
        .setValue(QString::fromLatin1(collapsedTodayGroupsKey), dumpJson(stored))
        .onFailed([](const std::exception& error) {
            qDebug().noquote() << "today: collapsed groups not stored:" << error.what();
        });
}

} // namespace tavrik::ui
