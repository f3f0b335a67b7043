#include "features/motion/completed_lists.h"

#include "data/repository/repository_support.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace tavrik::ui {

namespace {

std::unordered_set<const repo::DayStatePiece*> piecesOf(const repo::ListDayStates& list)
{
    std::unordered_set<const repo::DayStatePiece*> pieces;
    for (const auto& piece : list.pieces())
        pieces.insert(piece.get());
    return pieces;
}

// Whether one of the list's tasks now done for today was open for today before. A piece both hold holds
// the same tasks in the same states, so only the pieces they do not share are looked into.
bool openedBefore(const repo::ListDayStates& before, qint64 beforeToday, const repo::ListDayStates& now,
                  qint64 today)
{
    const auto beforePieces = piecesOf(before);
    const auto nowPieces = piecesOf(now);
    std::unordered_set<std::string_view> doneNow;
    for (const auto& piece : now.pieces()) {
        if (beforePieces.contains(piece.get()))
            continue;
        for (std::size_t i = 0; i < piece->size(); ++i) {
            if (piece->state(i).done && piece->state(i).countsOn(today))
                doneNow.insert(piece->id(i));
        }
    }
    if (doneNow.empty())
        return false;
    for (const auto& piece : before.pieces()) {
        if (nowPieces.contains(piece.get()))
            continue;
        for (std::size_t i = 0; i < piece->size(); ++i) {
            const repo::DayState& state = piece->state(i);
            if (!state.done && state.countsOn(beforeToday) && doneNow.contains(piece->id(i)))
                return true;
        }
    }
    return false;
}

qint64 midnightOf(const QDateTime& now)
{
    return repo::dateOnly(now).toSecsSinceEpoch();
}

} // namespace

QStringList listsJustCompleted(const repo::TaskDayStates& previous, const QDateTime& previousNow,
                               const repo::TaskDayStates& current, const QDateTime& now)
{
    // The day is worked out once, not once per task.
    const qint64 today = midnightOf(now);
    const qint64 previousToday = midnightOf(previousNow);
    // Each completed list with where the new states first mention it: its first task for today.
    std::vector<std::pair<qint64, QString>> completed;
    for (const auto& list : current.lists()) {
        const repo::ListDayStates* before = previous.list(list->listId());
        if (!before || before == list.get())
            continue;
        const repo::DayTally& tally = list->tally();
        if (tally.openCountingOn(today) > 0 || tally.countingOn(today) == 0 ||
            !openedBefore(*before, previousToday, *list, today))
            continue;
        completed.emplace_back(list->firstCountingOn(today)->rowid, list->listId());
    }
    std::sort(completed.begin(), completed.end());
    QStringList ids;
    for (const auto& [firstMention, listId] : completed)
        ids.push_back(listId);
    return ids;
}

} // namespace tavrik::ui
