/*
 * Chooses the wording, colour and action for the sync views purely from the values passed in,
 * keeping no state and calling no service. syncBannerContent() tests the facts in order of
 * precedence and returns at the first that holds, with conflictText() and serverErrorReason()
 * wording the cases that depend on details. syncLabelContent() looks at the run state and the
 * number of queued recordings alone, so conflicts, set-aside rows and an unkept sign-in leave the
 * label unchanged.
 */
#include "features/sync/sync_banner_content.h"

#include "core/theme/app_colors.h"
#include "data/api/api_client.h"

#include <QStringList>

namespace tavrik::ui {

namespace {

const QColor conflictOrange(0xF5, 0x7C, 0x00);

} // namespace

// The list must not be empty: all_of is true for an empty range, and front() would then have no
// element to return. syncBannerContent() calls this after checking for conflicts.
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
        // The limit counts labels and not conflicts, so one without a message takes no place.
        // Messages "", "A", "B", "C" and "D" give the labels A, B and C if none was rejected,
        // while the count passed on stays 5.
        if (labels.size() == 3)
            break;
        if (!conflict.message.isEmpty())
            labels.append(conflict.rejected ? l10n.syncRejectedTitle(conflict.message) : conflict.message);
    }
    // The suffix brings its own leading space, so without labels neither a stray space nor empty
    // parentheses remain.
    const QString suffix = labels.isEmpty() ? QString() : QStringLiteral(" (") + labels.join(u", ") + u')';
    return l10n.syncReplaced(count, suffix);
}

QString serverErrorReason(const sync::SyncFailure& failure, const AppLocalizations& l10n)
{
    using Kind = sync::SyncFailure::Kind;
    // The two kinds that concern the answer itself come before the status, so an unreadable answer
    // is reported as such whatever its status was.
    if (failure.kind == Kind::unreadableAnswer)
        return l10n.syncReasonUnreadable();
    // Whole mebibytes, with any remainder dropped: a limit of 3145728 bytes would be shown as 3.
    if (failure.kind == Kind::answerTooLarge)
        return l10n.syncReasonTooLarge(int(api::ApiClient::maxSyncAnswerBytes / (1024 * 1024)));
    // Tested before the explanation, so a refused sign-in gets its own wording even when the
    // server sent a text.
    if (failure.status == 401)
        return l10n.syncReasonSignInRefused(failure.status);
    if (failure.explanation.isEmpty())
        return l10n.syncReasonStatus(failure.status);
    return l10n.syncReasonExplained(failure.explanation, failure.status);
}

// Returns nothing while the state is syncing, when none has been reported, or for a state not
// tested below, provided no conflict, set-aside row or unkept sign-in comes first. An empty
// optional compares unequal to each state, so it needs no test of its own.
std::optional<SyncBannerContent> syncBannerContent(const SyncFacts& facts, const AppLocalizations& l10n,
                                                   const QColor& neutral500)
{
    using Kind = SyncBannerContent::Kind;
    using Action = SyncBannerContent::Action;
    using sync::SyncState;
    const QString errorIcon = QStringLiteral(":/assets/icons/error.svg");
    if (!facts.conflicts.empty())
        return SyncBannerContent{Kind::conflicts, QStringLiteral(":/assets/icons/merge.svg"),
                                 conflictOrange,  conflictText(facts.conflicts, l10n),
                                 l10n.ok(),       Action::dismissConflicts};
    // Hides the cases below until dismissed, including an offline state or a failed run.
    if (facts.setAsideRows > 0)
        return SyncBannerContent{Kind::setAside, errorIcon,
                                 conflictOrange, l10n.syncSetAside(facts.setAsideRows),
                                 l10n.ok(),      Action::dismissSetAside};
    // Before the states of the runs, which come and go: this one ends the sign-in at the next start.
    if (!facts.signInKept)
        return SyncBannerContent{Kind::signInNotKept,      errorIcon,    conflictOrange,
                                 l10n.syncSignInNotKept(), l10n.retry(), Action::keepSignIn};
    // From here on a single state value is compared, so at most one case can hold and the order of
    // these tests does not affect the result. A new state needs a branch here to appear in the
    // banner, and one in syncLabelContent() to avoid the "synced" label.
    if (facts.state == SyncState::offline)
        return SyncBannerContent{Kind::offline, QStringLiteral(":/assets/icons/cloud_off.svg"),
                                 neutral500,    l10n.syncOfflineBanner(),
                                 l10n.retry(),  Action::retry};
    if (facts.state == SyncState::timedOut)
        return SyncBannerContent{Kind::timedOut, errorIcon,    conflictOrange, l10n.syncTimedOutBanner(),
                                 l10n.retry(),   Action::retry};
    if (facts.state == SyncState::diskFull)
        return SyncBannerContent{Kind::diskFull, errorIcon,    alertRed, l10n.syncDiskFullBanner(),
                                 l10n.retry(),   Action::retry};
    if (facts.state == SyncState::serverError) {
        // The failure is optional even in this state; without it the general wording for an
        // unknown error fills the sentence.
        const QString reason =
            facts.failure ? serverErrorReason(*facts.failure, l10n) : l10n.syncErrorUnknown();
        return SyncBannerContent{Kind::serverError, errorIcon,
                                 alertRed,          l10n.syncServerErrorBanner(reason),
                                 l10n.retry(),      Action::retry};
    }
    if (facts.state == SyncState::error)
        return SyncBannerContent{
            Kind::error,  errorIcon,
            alertRed,     l10n.syncErrorBanner(facts.lastError ? *facts.lastError : l10n.syncErrorUnknown()),
            l10n.retry(), Action::retry};
    if (facts.state == SyncState::incomplete)
        return SyncBannerContent{Kind::incomplete, errorIcon,    conflictOrange, l10n.syncUploadsUnreadable(),
                                 l10n.retry(),     Action::retry};
    if (facts.state == SyncState::recordingsWaiting)
        return SyncBannerContent{Kind::recordingsWaiting,
                                 errorIcon,
                                 conflictOrange,
                                 l10n.syncRecordingsWaitingBanner(facts.queuedRecordings),
                                 l10n.retry(),
                                 Action::retry};
    return std::nullopt;
}

SyncLabelContent syncLabelContent(std::optional<sync::SyncState> state, int queuedRecordings,
                                  const AppLocalizations& l10n, const QColor& neutral400,
                                  const QColor& neutral500)
{
    using sync::SyncState;
    if (state == SyncState::syncing)
        return {l10n.syncLabelSyncing(), neutral500};
    if (state == SyncState::offline)
        return {l10n.syncLabelOffline(), neutral400};
    if (state == SyncState::timedOut)
        return {l10n.syncLabelTimedOut(), conflictOrange};
    if (state == SyncState::serverError)
        return {l10n.syncLabelServerError(), alertRed};
    if (state == SyncState::diskFull)
        return {l10n.syncLabelDiskFull(), alertRed};
    if (state == SyncState::error)
        return {l10n.syncLabelError(), alertRed};
    if (state == SyncState::incomplete)
        return {l10n.syncLabelIncomplete(), conflictOrange};
    if (state == SyncState::recordingsWaiting)
        return {l10n.syncLabelRecordingsWaiting(queuedRecordings), conflictOrange};
    // Also reached when no state has been reported yet.
    return {l10n.syncLabelSynced(), neutral500};
}

} // namespace tavrik::ui
