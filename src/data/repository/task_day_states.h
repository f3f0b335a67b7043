#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::repo {

// What decides whether a live task counts for a day, whether it is done and what the briefing makes of it,
// without the rest of its record; with its rowid, where it stands in the order the tasks were stored.
struct DayState {
    // A date-time column's seconds since the epoch, when it is set.
    static constexpr qint64 unset = std::numeric_limits<qint64>::min();
    enum class Origin : std::uint8_t { none, empty, set };

    qint64 rowid = 0;
    qint64 scheduled = unset;
    qint64 carried = unset;
    bool done = false;
    bool isRecurring = false;
    // Of the task's origin: a template has none, and the briefing takes an empty one for none too.
    Origin origin = Origin::none;
    bool fromCalendar = false;

    // Whether a list page shows it on the day whose local midnight is given: dated on or before it, or
    // undated and not a recurring template.
    bool countsOn(qint64 midnight) const;
    bool operator==(const DayState&) const = default;
};

// How many of a list's live tasks stand in each distinct state apart from their rowids. A list holds few
// such states (a handful of days, done or open), so what it shows on any day is counted without visiting
// its tasks.
class DayTally {
public:
    void add(const DayState& state, int count);
    int size() const { return m_size; }
    int countingOn(qint64 midnight) const;
    int openCountingOn(qint64 midnight) const;
    // Calls visit(state, count) for each distinct state; the state's rowid means nothing.
    void forEach(const std::function<void(const DayState& state, int count)>& visit) const;
    bool operator==(const DayTally&) const = default;

private:
    std::vector<std::pair<DayState, int>> m_counts;
    int m_size = 0;
};

// Up to a few hundred tasks of one list, by rowid, with their ids. Each part of a state is held apart,
// without the padding of a whole DayState.
class DayStatePiece {
public:
    std::size_t size() const { return m_rowids.size(); }
    DayState state(std::size_t i) const;
    qint64 rowid(std::size_t i) const { return m_rowids[i]; }
    // Valid while the piece lives.
    std::string_view id(std::size_t i) const;

private:
    friend class ListDayStates;
    struct Dates {
        qint64 scheduled;
        qint64 carried;
    };
    void insert(std::size_t i, const DayState& state, std::string_view id);
    void erase(std::size_t i);
    void append(const DayState& state, std::string_view id);
    std::shared_ptr<DayStatePiece> splitOff(std::size_t from);
    // Gives back what growing left unused: for a piece no longer appended to.
    void shrinkToFit();
    static std::uint8_t marksOf(const DayState& state);

    std::vector<qint64> m_rowids;
    std::vector<Dates> m_dates;
    // Done, recurring, origin and from the calendar, in one byte.
    std::vector<std::uint8_t> m_marks;
    // The ids one after another, and where each ends.
    std::string m_ids;
    std::vector<std::uint32_t> m_idEnds;
};

// One list's live tasks' day states in the order they were stored, in pieces that the states made from
// them share: a change copies the piece it falls in.
class ListDayStates {
public:
    using Pieces = std::vector<std::shared_ptr<DayStatePiece>>;

    explicit ListDayStates(QString listId)
        : m_listId(std::move(listId))
    {
    }
    const QString& listId() const { return m_listId; }
    const DayTally& tally() const { return m_tally; }
    std::size_t size() const { return std::size_t(m_tally.size()); }
    const Pieces& pieces() const { return m_pieces; }
    // The first task counting on that day, in the order stored; none when none does.
    std::optional<DayState> firstCountingOn(qint64 midnight) const;

    // Changes, each copying the piece it falls in unless this list alone holds it: a task stored after every
    // one the list holds, as a whole read gives them, and a task put in its place.
    void append(const DayState& state, std::string_view id);
    // Gives back the room that appending left unused.
    void finishAppending();
    void insert(const DayState& state, std::string_view id);
    bool holds(qint64 rowid, std::string_view id) const;
    // Takes out the task of that rowid and id; false when it holds none.
    bool remove(qint64 rowid, std::string_view id);

private:
    DayStatePiece& own(std::size_t piece);
    // The piece that holds the rowid, or would: the first whose last rowid is not below it, else the last.
    std::size_t pieceFor(qint64 rowid) const;
    // The piece and place of the task of that rowid and id.
    std::optional<std::pair<std::size_t, std::size_t>> find(qint64 rowid, std::string_view id) const;

    QString m_listId;
    DayTally m_tally;
    Pieces m_pieces;
};

// A task's day state where it is stored now, as a write left it: for following the write row by row.
struct StoredDayState {
    QString id;
    QString listId;
    DayState state;
    bool live = true;
};

// Every live task's day state, grouped by list. A change makes anew the lists it touches, sharing with the
// states it was made from every other list and every piece of a touched list that it leaves alone.
class TaskDayStates {
public:
    using Lists = std::vector<std::shared_ptr<const ListDayStates>>;

    // Builds the states from tasks given in the order of their lists' ids, then of their rowids.
    class Builder {
    public:
        void add(std::string_view listId, const DayState& state, std::string_view id);
        TaskDayStates finish();

    private:
        std::vector<std::shared_ptr<ListDayStates>> m_lists;
        std::string m_listId;
    };

    // Ordered by list id.
    const Lists& lists() const { return m_lists; }
    // None when the list has no live task.
    const ListDayStates* list(const QString& listId) const;
    std::size_t size() const { return m_size; }
    // The same tasks in the same lists, each in the same state.
    bool operator==(const TaskDayStates& other) const;

    // These states after a write to the changed tasks; `fresh` are those of them still stored, as they
    // are now, deleted or not. storedAnew: some may have been stored again under a new rowid.
    TaskDayStates withChanges(const QSet<QString>& changed, const std::vector<StoredDayState>& fresh,
                              bool storedAnew) const;

private:
    Lists m_lists;
    std::size_t m_size = 0;
};

} // namespace tavrik::repo
