#include "features/motion/today_snapshot.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace tavrik::ui {

namespace {

bool byListId(const std::shared_ptr<const ListDayStates>& list, const QString& listId)
{
    return list->listId < listId;
}

void putInPlace(ListDayStates& list, repo::TaskDayState state, qint64 rowid)
{
    const auto at = std::lower_bound(list.rowids.begin(), list.rowids.end(), rowid);
    list.states.insert(list.states.begin() + (at - list.rowids.begin()), std::move(state));
    list.rowids.insert(at, rowid);
}

// A few ids are compared directly, which costs less than hashing every id of a large store.
bool holdsAny(const ListDayStates& list, const QSet<QString>& ids)
{
    if (ids.size() > 4)
        return std::any_of(list.states.begin(), list.states.end(),
                           [&ids](const repo::TaskDayState& state) { return ids.contains(state.id); });
    const std::vector<QString> few(ids.begin(), ids.end());
    return std::any_of(list.states.begin(), list.states.end(), [&few](const repo::TaskDayState& state) {
        return std::find(few.begin(), few.end(), state.id) != few.end();
    });
}

} // namespace

TaskDayStates::TaskDayStates(repo::StoredDayStates stored)
    : m_size(stored.states.size())
{
    // Each list's room taken at once: a list of most of the tasks would otherwise hold up to twice its room.
    QHash<QString, std::size_t> sizes;
    for (const repo::TaskDayState& state : stored.states)
        ++sizes[state.listId];
    QHash<QString, ListDayStates> lists;
    for (auto size = sizes.cbegin(); size != sizes.cend(); ++size) {
        ListDayStates& list = lists[size.key()];
        list.states.reserve(*size);
        list.rowids.reserve(*size);
    }
    for (std::size_t i = 0; i < stored.states.size(); ++i) {
        ListDayStates& list = lists[stored.states[i].listId];
        list.states.push_back(std::move(stored.states[i]));
        list.rowids.push_back(stored.rowids[i]);
    }
    m_lists.reserve(lists.size());
    for (auto list = lists.begin(); list != lists.end(); ++list) {
        list->listId = list.key();
        m_lists.push_back(std::make_shared<const ListDayStates>(std::move(*list)));
    }
    std::sort(m_lists.begin(), m_lists.end(),
              [](const auto& left, const auto& right) { return left->listId < right->listId; });
}

const ListDayStates* TaskDayStates::list(const QString& listId) const
{
    const auto found = std::lower_bound(m_lists.begin(), m_lists.end(), listId, byListId);
    return found != m_lists.end() && (*found)->listId == listId ? found->get() : nullptr;
}

const repo::TaskDayState& TaskDayStates::back() const
{
    const auto last =
        std::max_element(m_lists.begin(), m_lists.end(), [](const auto& left, const auto& right) {
            return left->rowids.back() < right->rowids.back();
        });
    return (*last)->states.back();
}

bool TaskDayStates::operator==(const std::vector<repo::TaskDayState>& stored) const
{
    if (stored.size() != m_size)
        return false;
    std::vector<std::pair<qint64, const repo::TaskDayState*>> inOrder;
    inOrder.reserve(m_size);
    for (const auto& list : m_lists)
        for (std::size_t i = 0; i < list->states.size(); ++i)
            inOrder.emplace_back(list->rowids[i], &list->states[i]);
    std::sort(inOrder.begin(), inOrder.end());
    return std::equal(
        inOrder.begin(), inOrder.end(), stored.begin(),
        [](const auto& ours, const repo::TaskDayState& theirs) { return *ours.second == theirs; });
}

TaskDayStates TaskDayStates::withChanges(const QSet<QString>& changed, repo::StoredDayStates fresh) const
{
    // Each touched list anew: its unchanged tasks, then the changed ones now in it, each in its place.
    std::map<QString, ListDayStates> remade;
    // The changed tasks not yet met in a list made anew.
    QSet<QString> unmet = changed;
    const auto remake = [&](const QString& listId) -> ListDayStates& {
        const auto [made, isNew] = remade.try_emplace(listId);
        ListDayStates& list = made->second;
        if (!isNew)
            return list;
        list.listId = listId;
        if (const ListDayStates* shown = this->list(listId)) {
            // Room for the changed tasks that may come into it too, so that putting them in does not double
            // it.
            list.states.reserve(shown->states.size() + fresh.states.size());
            list.rowids.reserve(shown->states.size() + fresh.states.size());
            for (std::size_t i = 0; i < shown->states.size(); ++i) {
                if (changed.contains(shown->states[i].id)) {
                    unmet.remove(shown->states[i].id);
                    continue;
                }
                list.states.push_back(shown->states[i]);
                list.rowids.push_back(shown->rowids[i]);
            }
        }
        return list;
    };
    for (std::size_t i = 0; i < fresh.states.size(); ++i) {
        ListDayStates& list = remake(fresh.states[i].listId);
        putInPlace(list, std::move(fresh.states[i]), fresh.rowids[i]);
    }
    // A task moved away or deleted also leaves a list of its own. It is looked for rather than indexed: an
    // index of every task would cost each whole read more than this costs the few changes that need it.
    for (const auto& list : m_lists) {
        if (unmet.isEmpty())
            break;
        if (!remade.contains(list->listId) && holdsAny(*list, unmet))
            remake(list->listId);
    }

    TaskDayStates next = *this;
    for (auto& [listId, list] : remade) {
        const auto at = std::lower_bound(next.m_lists.begin(), next.m_lists.end(), listId, byListId);
        const bool shown = at != next.m_lists.end() && (*at)->listId == listId;
        if (shown)
            next.m_size -= (*at)->states.size();
        next.m_size += list.states.size();
        if (list.states.empty()) {
            if (shown)
                next.m_lists.erase(at);
        } else if (shown) {
            *at = std::make_shared<const ListDayStates>(std::move(list));
        } else {
            next.m_lists.insert(at, std::make_shared<const ListDayStates>(std::move(list)));
        }
    }
    return next;
}

} // namespace tavrik::ui
