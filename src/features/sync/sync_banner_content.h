#pragma once

#include "data/sync/sync_types.h"
#include "l10n/gen/app_localizations.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace tavrik::ui {

// What the sync banner shows: one case with one action, or nothing.
struct SyncBannerContent {
    enum class Kind { conflicts, setAside, offline, error, incomplete };
    enum class Action { dismissConflicts, dismissSetAside, retry };

    Kind kind;
    QString iconPath;
    QColor color;
    QString text;
    QString buttonText;
    Action action;
};

// The conflict text: "rejected" when every conflict was rejected, else "replaced" with up to three
// non-empty messages in parentheses.
QString conflictText(const std::vector<sync::SyncConflict>& conflicts, const AppLocalizations& l10n);

// The first case that holds: conflicts, rows set aside by pulls, offline, error, an incomplete run.
// The state is none until the service has reported one.
std::optional<SyncBannerContent> syncBannerContent(std::optional<sync::SyncState> state,
                                                   const std::vector<sync::SyncConflict>& conflicts,
                                                   int setAsideRows, const std::optional<QString>& lastError,
                                                   const AppLocalizations& l10n, const QColor& neutral500);

// The sync label's word and colour.
struct SyncLabelContent {
    QString text;
    QColor color;
};
SyncLabelContent syncLabelContent(std::optional<sync::SyncState> state, const AppLocalizations& l10n,
                                  const QColor& neutral400, const QColor& neutral500);

} // namespace tavrik::ui
