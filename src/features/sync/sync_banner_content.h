#pragma once

#include "data/sync/sync_failure.h"
#include "data/sync/sync_types.h"
#include "l10n/gen/app_localizations.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace tavrik::ui {

// What the sync banner shows: one case with one action, or nothing.
struct SyncBannerContent {
    enum class Kind {
        conflicts,
        setAside,
        signInNotKept,
        offline,
        timedOut,
        serverError,
        diskFull,
        error,
        incomplete,
        recordingsWaiting
    };
    enum class Action { dismissConflicts, dismissSetAside, keepSignIn, retry };

    Kind kind;
    QString iconPath;
    QColor color;
    QString text;
    QString buttonText;
    Action action;
};

// What the sync views show of the service. The state is none until the service has reported one.
struct SyncFacts {
    std::optional<sync::SyncState> state;
    std::vector<sync::SyncConflict> conflicts;
    int setAsideRows = 0;
    std::optional<QString> lastError;
    std::optional<sync::SyncFailure> failure;
    int queuedRecordings = 0;
    // False while the sign-in held could not be written to secure storage.
    bool signInKept = true;
};

// The conflict text: "rejected" with the first reason when every conflict was rejected, else "replaced"
// with up to three labels in parentheses (the non-empty titles, and the reasons of refused changes).
QString conflictText(const std::vector<sync::SyncConflict>& conflicts, const AppLocalizations& l10n);

// Why the server's answer failed, in a few words of the interface language.
QString serverErrorReason(const sync::SyncFailure& failure, const AppLocalizations& l10n);

// The first case that holds: conflicts, rows set aside by pulls, a sign-in that could not be kept,
// offline, a server that took too long, an error answer of the server, a full disk, another error, an
// incomplete run, recordings still waiting for upload.
std::optional<SyncBannerContent> syncBannerContent(const SyncFacts& facts, const AppLocalizations& l10n,
                                                   const QColor& neutral500);

// The sync label's word and colour.
struct SyncLabelContent {
    QString text;
    QColor color;
};
SyncLabelContent syncLabelContent(std::optional<sync::SyncState> state, int queuedRecordings,
                                  const AppLocalizations& l10n, const QColor& neutral400,
                                  const QColor& neutral500);

} // namespace tavrik::ui
