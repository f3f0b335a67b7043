/*
 * Holds a compact picture of every live task's day state, grouped by list, so a day's counts need
 * no task records. Builder fills it from one ordered read; after a write, withChanges derives the
 * next picture and leaves the old one as it was. The two share what did not change: whole lists,
 * and inside a remade list the pieces, which are copied only when changed. Each task added or
 * removed goes through its list's tally too, keeping both in step. Pieces stay ordered by rowid
 * and never stay empty, which the binary searches rely on.
 */
#include "data/repository/task_day_states.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <tuple>
#include <unordered_set>

namespace tavrik::repo {

namespace {

// A piece of this many tasks is split in two; one filled in order holds half of it.
constexpr std::size_t pieceSize = 256;

// The rowid is left out, so tasks that differ only in their place share one tally entry. Every
// other field has to be here, or the search in DayTally::add could miss an entry already held and
// insert a second one.
auto tallyKey(const DayState& state)
{
    return std::tuple(state.scheduled, state.carried, state.done, state.isRecurring, state.origin,
                      state.fromCalendar);
}

// The order of TaskDayStates::m_lists. Builder::finish sorts by the same comparison; a list placed
// by another order would be missed by the searches in list and withChanges.
bool byListId(const std::shared_ptr<const ListDayStates>& list, const QString& listId)
{
    return list->listId() < listId;
}

} // namespace

bool DayState::countsOn(qint64 midnight) const
{
    // A date decides alone, even for a recurring template: one at exactly the given midnight
    // counts, one a second later does not.
    if (scheduled != unset)
        return scheduled <= midnight;
    return !(isRecurring && origin == Origin::none);
}

// Serves removal too, with a count of -1. An entry that reaches zero is erased, since a leftover
// zero would make equal tallies compare unequal. A state taken away must be held, or a negative
// count would be inserted.
void DayTally::add(const DayState& state, int count)
{
    DayState key = state;
    // The == below compares rowids as well; left in, each task's rowid would give it an entry of
    // its own.
    key.rowid = 0;
    const auto at =
        std::lower_bound(m_counts.begin(), m_counts.end(), key, [](const auto& held, const DayState& k) {
            return tallyKey(held.first) < tallyKey(k);
        });
    m_size += count;
    if (at != m_counts.end() && at->first == key) {
        at->second += count;
        if (at->second == 0)
            m_counts.erase(at);
        return;
    }
    m_counts.insert(at, {key, count});
}

// The cost follows the distinct states, not the tasks: with counts 200, 90 and 10, of which the
// first and last count on the day, three steps give 210.
int DayTally::countingOn(qint64 midnight) const
{
    int counting = 0;
    for (const auto& [state, count] : m_counts)
        counting += state.countsOn(midnight) ? count : 0;
    return counting;
}

int DayTally::openCountingOn(qint64 midnight) const
{
    int open = 0;
    for (const auto& [state, count] : m_counts)
        open += !state.done && state.countsOn(midnight) ? count : 0;
    return open;
}

void DayTally::forEach(const std::function<void(const DayState& state, int count)>& visit) const
{
    for (const auto& [state, count] : m_counts)
        visit(state, count);
}

// The reverse of marksOf, so the two must change together. For marks 25, which is 16 + 8 + 1, bit
// 0 gives done, bit 1 is clear, (25 >> 2) & 3 gives 2 for Origin::set, and bit 4 gives
// fromCalendar.
DayState DayStatePiece::state(std::size_t i) const
{
    const std::uint8_t marks = m_marks[i];
    return {.rowid = m_rowids[i],
            .scheduled = m_dates[i].scheduled,
            .carried = m_dates[i].carried,
            .done = (marks & 1) != 0,
            .isRecurring = (marks & 2) != 0,
            .origin = DayState::Origin((marks >> 2) & 3),
            .fromCalendar = (marks & 16) != 0};
}

std::uint8_t DayStatePiece::marksOf(const DayState& state)
{
    return std::uint8_t((state.done ? 1 : 0) | (state.isRecurring ? 2 : 0) | (int(state.origin) << 2) |
                        (state.fromCalendar ? 16 : 0));
}

// An id starts where the one before it ends: with ids ab and cde the ends are 2 and 5, so id 1 is
// the three bytes from 2. The view points into m_ids and must not be used after the piece changes.
std::string_view DayStatePiece::id(std::size_t i) const
{
    const std::uint32_t start = i == 0 ? 0 : m_idEnds[i - 1];
    return std::string_view(m_ids).substr(start, m_idEnds[i] - start);
}

// Index i means the same task in every column, so all of them change together. Putting x between
// ab and cde turns the ends 2, 5 into 2, 3, 5, and the loop then moves the last to 6.
void DayStatePiece::insert(std::size_t i, const DayState& state, std::string_view id)
{
    const std::uint32_t start = i == 0 ? 0 : m_idEnds[i - 1];
    const auto length = std::uint32_t(id.size());
    const auto at = std::ptrdiff_t(i);
    m_rowids.insert(m_rowids.begin() + at, state.rowid);
    m_dates.insert(m_dates.begin() + at, {state.scheduled, state.carried});
    m_marks.insert(m_marks.begin() + at, marksOf(state));
    m_ids.insert(start, id);
    m_idEnds.insert(m_idEnds.begin() + at, start + length);
    for (std::size_t after = i + 1; after < m_idEnds.size(); ++after)
        m_idEnds[after] += length;
}

// Start and length are read first, as they come from the ends about to be erased. The next task
// then stands at i itself, so the shift starts there, not at i + 1 as in insert.
void DayStatePiece::erase(std::size_t i)
{
    const std::uint32_t start = i == 0 ? 0 : m_idEnds[i - 1];
    const std::uint32_t length = m_idEnds[i] - start;
    const auto at = std::ptrdiff_t(i);
    m_rowids.erase(m_rowids.begin() + at);
    m_dates.erase(m_dates.begin() + at);
    m_marks.erase(m_marks.begin() + at);
    m_ids.erase(start, length);
    m_idEnds.erase(m_idEnds.begin() + at);
    for (std::size_t after = i; after < m_idEnds.size(); ++after)
        m_idEnds[after] -= length;
}

void DayStatePiece::append(const DayState& state, std::string_view id)
{
    m_rowids.push_back(state.rowid);
    m_dates.push_back({state.scheduled, state.carried});
    m_marks.push_back(marksOf(state));
    m_ids.append(id);
    m_idEnds.push_back(std::uint32_t(m_ids.size()));
}

// Ends count from the start of their own piece, so those handed over lose the bytes that stay
// behind: splitting ab, cde at 1 leaves the end 2 here and gives the new piece the end 3.
std::shared_ptr<DayStatePiece> DayStatePiece::splitOff(std::size_t from)
{
    auto rest = std::make_shared<DayStatePiece>();
    const std::uint32_t start = from == 0 ? 0 : m_idEnds[from - 1];
    const auto at = std::ptrdiff_t(from);
    rest->m_rowids.assign(m_rowids.begin() + at, m_rowids.end());
    rest->m_dates.assign(m_dates.begin() + at, m_dates.end());
    rest->m_marks.assign(m_marks.begin() + at, m_marks.end());
    rest->m_ids = m_ids.substr(start);
    for (std::size_t i = from; i < m_idEnds.size(); ++i)
        rest->m_idEnds.push_back(m_idEnds[i] - start);
    m_rowids.resize(from);
    m_dates.resize(from);
    m_marks.resize(from);
    m_ids.resize(start);
    m_idEnds.resize(from);
    return rest;
}

void DayStatePiece::shrinkToFit()
{
    m_rowids.shrink_to_fit();
    m_dates.shrink_to_fit();
    m_marks.shrink_to_fit();
    m_ids.shrink_to_fit();
    m_idEnds.shrink_to_fit();
}

std::optional<DayState> ListDayStates::firstCountingOn(qint64 midnight) const
{
    for (const auto& piece : m_pieces) {
        for (std::size_t i = 0; i < piece->size(); ++i) {
            DayState state = piece->state(i);
            if (state.countsOn(midnight))
                return state;
        }
    }
    return std::nullopt;
}

// To be called before changing a piece that may be shared. A piece held elsewhere too is replaced
// by a copy in this list alone, so the other states go on seeing it unchanged.
DayStatePiece& ListDayStates::own(std::size_t piece)
{
    std::shared_ptr<DayStatePiece>& held = m_pieces[piece];
    if (held.use_count() != 1)
        held = std::make_shared<DayStatePiece>(*held);
    else
        // No other list holds it, so none can take it again; this orders their last reads before our
        // writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    return *held;
}

// Needs at least one piece, else size() - 1 wraps, and no empty ones, as their last rowids are
// read. With last rowids 10, 20 and 30, rowid 15 belongs to the second piece and 35 to the last.
std::size_t ListDayStates::pieceFor(qint64 rowid) const
{
    const auto at = std::partition_point(m_pieces.begin(), m_pieces.end(), [rowid](const auto& piece) {
        return piece->rowid(piece->size() - 1) < rowid;
    });
    return at == m_pieces.end() ? m_pieces.size() - 1 : std::size_t(at - m_pieces.begin());
}

// Makes no search: the rowid must be above all those held, or later binary searches go wrong. The
// 257th task finds the last piece at 256 and opens another.
void ListDayStates::append(const DayState& state, std::string_view id)
{
    if (m_pieces.empty() || m_pieces.back()->size() >= pieceSize) {
        finishAppending();
        m_pieces.push_back(std::make_shared<DayStatePiece>());
    }
    own(m_pieces.size() - 1).append(state, id);
    m_tally.add(state, 1);
}

void ListDayStates::finishAppending()
{
    // A piece shared with other states was copied to its size already.
    if (!m_pieces.empty() && m_pieces.back().use_count() == 1)
        own(m_pieces.size() - 1).shrinkToFit();
}

void ListDayStates::insert(const DayState& state, std::string_view id)
{
    m_tally.add(state, 1);
    if (m_pieces.empty()) {
        m_pieces.push_back(std::make_shared<DayStatePiece>());
        m_pieces.back()->append(state, id);
        return;
    }
    const std::size_t piece = pieceFor(state.rowid);
    DayStatePiece& into = own(piece);
    const auto at = std::partition_point(into.m_rowids.begin(), into.m_rowids.end(),
                                         [&state](qint64 held) { return held < state.rowid; });
    into.insert(std::size_t(at - into.m_rowids.begin()), state, id);
    // Splitting at 512 leaves two pieces of 256, each with room for as many again. The part split
    // off holds the higher rowids, so it has to come right after this piece.
    if (into.size() >= 2 * pieceSize)
        m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(piece + 1), into.splitOff(pieceSize));
}

bool ListDayStates::holds(qint64 rowid, std::string_view id) const
{
    return find(rowid, id).has_value();
}

// Both rowid and id must match: a rowid alone may by now belong to another task, which remove
// would then wrongly take out.
std::optional<std::pair<std::size_t, std::size_t>> ListDayStates::find(qint64 rowid,
                                                                       std::string_view id) const
{
    if (m_pieces.empty())
        return std::nullopt;
    const std::size_t piece = pieceFor(rowid);
    const DayStatePiece& in = *m_pieces[piece];
    const auto at = std::partition_point(in.m_rowids.begin(), in.m_rowids.end(),
                                         [rowid](qint64 held) { return held < rowid; });
    const auto i = std::size_t(at - in.m_rowids.begin());
    if (at == in.m_rowids.end() || *at != rowid || in.id(i) != id)
        return std::nullopt;
    return std::pair(piece, i);
}

bool ListDayStates::remove(qint64 rowid, std::string_view id)
{
    const auto found = find(rowid, id);
    if (!found)
        return false;
    const auto [piece, i] = *found;
    DayStatePiece& in = own(piece);
    // Taken off the tally before the erase, while index i still names this task.
    m_tally.add(in.state(i), -1);
    in.erase(i);
    // An emptied piece has to go, because pieceFor reads the last rowid of the pieces it probes.
    if (in.size() == 0)
        m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(piece));
    return true;
}

// A new list starts whenever the id differs from the previous call's, so one list's tasks must
// come in a row, or it would end up as two entries. Within a list the rowids must rise, as append
// requires.
void TaskDayStates::Builder::add(std::string_view listId, const DayState& state, std::string_view id)
{
    if (m_lists.empty() || listId != m_listId) {
        m_listId = listId;
        m_lists.push_back(
            std::make_shared<ListDayStates>(QString::fromUtf8(listId.data(), qsizetype(listId.size()))));
    }
    m_lists.back()->append(state, id);
}

TaskDayStates TaskDayStates::Builder::finish()
{
    TaskDayStates states;
    // The store orders list ids by their bytes, which need not be the order of their texts.
    std::sort(m_lists.begin(), m_lists.end(),
              [](const auto& left, const auto& right) { return left->listId() < right->listId(); });
    for (auto& list : m_lists) {
        list->finishAppending();
        states.m_size += list->size();
        states.m_lists.push_back(std::move(list));
    }
    m_lists.clear();
    return states;
}

const ListDayStates* TaskDayStates::list(const QString& listId) const
{
    const auto found = std::lower_bound(m_lists.begin(), m_lists.end(), listId, byListId);
    return found != m_lists.end() && (*found)->listId() == listId ? found->get() : nullptr;
}

bool TaskDayStates::operator==(const TaskDayStates& other) const
{
    // Piece borders depend on past changes, so equal lists may be cut differently: 300 tasks may
    // stand as 256 and 44 or in a single piece. One side is therefore laid out flat and the other
    // walked along it.
    const auto sameTasks = [](const ListDayStates& a, const ListDayStates& b) {
        std::vector<std::pair<DayState, std::string_view>> ours;
        for (const auto& piece : a.pieces())
            for (std::size_t i = 0; i < piece->size(); ++i)
                ours.emplace_back(piece->state(i), piece->id(i));
        std::size_t next = 0;
        for (const auto& piece : b.pieces()) {
            for (std::size_t i = 0; i < piece->size(); ++i, ++next) {
                if (next >= ours.size() || ours[next].first != piece->state(i) ||
                    ours[next].second != piece->id(i))
                    return false;
            }
        }
        return next == ours.size();
    };
    return m_size == other.m_size && std::equal(m_lists.begin(), m_lists.end(), other.m_lists.begin(),
                                                other.m_lists.end(), [&](const auto& a, const auto& b) {
                                                    return a->listId() == b->listId() &&
                                                           a->tally() == b->tally() && sameTasks(*a, *b);
                                                });
}

// All old states are removed before any new one is inserted, so a task never stands twice. For a
// task moved from list A to B, the fresh row names B, which does not hold it; the walk over the
// other lists takes it out of A, and the last step puts it into B.
TaskDayStates TaskDayStates::withChanges(const QSet<QString>& changed,
                                         const std::vector<StoredDayState>& fresh, bool storedAnew) const
{
    // The lists made anew, by id: copies of those shown, sharing their pieces until a piece changes.
    std::map<QString, std::shared_ptr<ListDayStates>> remade;
    // Prefers the remade list, so a task already taken out is not found a second time.
    const auto shownList = [&](const QString& listId) -> const ListDayStates* {
        const auto made = remade.find(listId);
        return made != remade.end() ? made->second.get() : list(listId);
    };
    const auto remake = [&](const QString& listId) -> ListDayStates& {
        auto& made = remade[listId];
        if (!made) {
            const ListDayStates* shown = list(listId);
            made = shown ? std::make_shared<ListDayStates>(*shown) : std::make_shared<ListDayStates>(listId);
        }
        return *made;
    };

    // Every changed task is first taken out where it stands: where its row stands now, in its list or
    // another one it was moved from.
    std::vector<std::string> ids;
    ids.reserve(fresh.size());
    QSet<QString> unfound = changed;
    for (const StoredDayState& row : fresh) {
        const std::string& id = ids.emplace_back(row.id.toStdString());
        const auto takeFrom = [&](const QString& listId) {
            const ListDayStates* shown = shownList(listId);
            if (!shown || !shown->holds(row.state.rowid, id))
                return false;
            remake(listId).remove(row.state.rowid, id);
            unfound.remove(row.id);
            return true;
        };
        if (takeFrom(row.listId))
            continue;
        for (const auto& other : m_lists) {
            if (other->listId() != row.listId && takeFrom(other->listId()))
                break;
        }
    }
    // A task no longer stored, or stored anew under another rowid, is looked for by its id, every task
    // once.
    std::vector<std::string> soughtIds;
    for (const QString& id : std::as_const(unfound)) {
        // A task that is stored, not found and not stored anew was not held before, such as one
        // just created. Leaving it out spares the walk over every task below.
        const bool stored =
            std::any_of(fresh.begin(), fresh.end(), [&id](const auto& row) { return row.id == id; });
        if (!stored || storedAnew)
            soughtIds.push_back(id.toStdString());
    }
    if (!soughtIds.empty()) {
        const std::unordered_set<std::string_view> sought(soughtIds.begin(), soughtIds.end());
        std::vector<std::pair<QString, std::pair<qint64, std::string_view>>> found;
        for (const auto& shown : m_lists) {
            for (const auto& piece : shown->pieces()) {
                for (std::size_t i = 0; i < piece->size(); ++i) {
                    // The id noted is the view from sought, which rests on soughtIds, so it stays
                    // good while pieces change during the removals.
                    if (const auto id = sought.find(piece->id(i)); id != sought.end())
                        found.push_back({shown->listId(), {piece->rowid(i), *id}});
                }
            }
        }
        for (const auto& [listId, task] : found)
            remake(listId).remove(task.first, task.second);
    }

    // Then each one still live is put in its place.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (fresh[i].live)
            remake(fresh[i].listId).insert(fresh[i].state, ids[i]);
    }

    TaskDayStates next = *this;
    for (auto& [listId, made] : remade) {
        const auto at = std::lower_bound(next.m_lists.begin(), next.m_lists.end(), listId, byListId);
        const bool shown = at != next.m_lists.end() && (*at)->listId() == listId;
        if (shown)
            next.m_size -= (*at)->size();
        next.m_size += made->size();
        // An emptied list is dropped rather than kept, so that list() gives null for a list
        // without live tasks.
        if (made->size() == 0) {
            if (shown)
                next.m_lists.erase(at);
        } else if (shown) {
            *at = std::move(made);
        } else {
            next.m_lists.insert(at, std::move(made));
        }
    }
    return next;
}

} // namespace tavrik::repo
