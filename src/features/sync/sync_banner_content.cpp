#include "features/sync/sync_banner_content.h"

#include "core/theme/app_colors.h"

#include <QStringList>

namespace tavrik::ui {

namespace {

const QColor conflictOrange(0xF5, 0x7C, 0x00);

} // namespace

QString conflictText(const std::vector<sync::SyncConflict>& conflicts, const AppLocalizations& l10n)
{
    const int count = int(conflicts.size());
    const bool allRejected =
        std::all_of(conflicts.begin(), conflicts.end(),
                    [](const sync::SyncConflict& conflict) { return conflict.rejected; });
    if (allRejected)
        return l10n.syncRejected(count, conflicts.front().message);
    QStringList labels;
    for (const auto& conflict : conflicts) {
        if (labels.size() == 3)
            break;
        if (!conflict.message.isEmpty())
            labels.append(conflict.message);
    }
    const QString suffix = labels.isEmpty() ? QString() : QStringLiteral(" (") + labels.join(u", ") + u')';
    return l10n.syncReplaced(count, suffix);
}

std::optional<SyncBannerContent> syncBannerContent(std::optional<sync::SyncState> state,
                                                   const std::vector<sync::SyncConflict>& conflicts,
                                                   int setAsideRows, const std::optional<QString>& lastError,
                                                   const AppLocalizations& l10n, const QColor& neutral500)
{
    using Kind = SyncBannerContent::Kind;
    using Action = SyncBannerContent::Action;
    if (!conflicts.empty())
        return SyncBannerContent{Kind::conflicts, QStringLiteral(":/assets/icons/merge.svg"),
                                 conflictOrange,  conflictText(conflicts, l10n),
                                 l10n.ok(),       Action::dismissConflicts};
    if (setAsideRows > 0)
        return SyncBannerContent{Kind::setAside, QStringLiteral(":/assets/icons/error.svg"),
                                 conflictOrange, l10n.syncSetAside(setAsideRows),
                                 l10n.ok(),      Action::dismissSetAside};
    if (state == sync::SyncState::offline)
        return SyncBannerContent{Kind::offline, QStringLiteral(":/assets/icons/cloud_off.svg"),
                                 neutral500,    l10n.syncOfflineBanner(),
                                 l10n.retry(),  Action::retry};
    if (state == sync::SyncState::error)
        return SyncBannerContent{
            Kind::error,  QStringLiteral(":/assets/icons/error.svg"),
            alertRed,     l10n.syncErrorBanner(lastError ? *lastError : l10n.syncErrorUnknown()),
            l10n.retry(), Action::retry};
    if (state == sync::SyncState::incomplete)
        return SyncBannerContent{Kind::incomplete, QStringLiteral(":/assets/icons/error.svg"),
                                 conflictOrange,   l10n.syncUploadsUnreadable(),
                                 l10n.retry(),     Action::retry};
    return std::nullopt;
}

SyncLabelContent syncLabelContent(std::optional<sync::SyncState> state, const AppLocalizations& l10n,
                                  const QColor& neutral400, const QColor& neutral500)
{
    if (state == sync::SyncState::syncing)
        return {l10n.syncLabelSyncing(), neutral500};
    if (state == sync::SyncState::offline)
        return {l10n.syncLabelOffline(), neutral400};
    if (state == sync::SyncState::error)
        return {l10n.syncLabelError(), alertRed};
    if (state == sync::SyncState::incomplete)
        return {l10n.syncLabelIncomplete(), conflictOrange};
    return {l10n.syncLabelSynced(), neutral500};
}

} // namespace tavrik::ui
