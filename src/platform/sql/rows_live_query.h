#pragma once

#include "platform/sql/database.h"
#include "platform/sql/record_list.h"
#include "platform/sql/row_order.h"
#include "platform/sql/row_patches.h"

#include <QVariant>

#include <mutex>

namespace tavrik::sql {

// A test of each record beside the query's condition, for what SQL cannot say, such as a comparison with
// the current day. Its key is read at the start of every run and handed to the test; a run whose key
// differs from the last run's reads the whole result, since any row may then answer differently.
template <class Record>
struct RecordFilter {
    std::function<QVariant()> key;
    std::function<bool(const Record& record, const QVariant& key)> keeps;
};

// Puts one record in place of another, takes records out (at places given ascending) and puts one in;
// a RecordList copies only the pieces these fall in.
template <class Record>
void replaceRecord(std::vector<Record>& records, size_t i, const Record& record)
{
    records[i] = record;
}
template <class Record>
void replaceRecord(RecordList<Record>& records, size_t i, const Record& record)
{
    records.replace(i, record);
}
template <class Record>
void eraseAt(RecordList<Record>& records, const std::vector<size_t>& places)
{
    records.erase(places);
}
template <class Record>
void appendRecords(std::vector<Record>& records, std::vector<Record> batch)
{
    records.insert(records.end(), std::make_move_iterator(batch.begin()),
                   std::make_move_iterator(batch.end()));
}
template <class Record>
void appendRecords(RecordList<Record>& records, std::vector<Record> batch)
{
    records.append(std::move(batch));
}
template <class Record>
void insertRecord(std::vector<Record>& records, size_t i, const Record& record)
{
    records.insert(records.begin() + qsizetype(i), record);
}
template <class Record>
void insertRecord(RecordList<Record>& records, size_t i, const Record& record)
{
    records.insert(i, record);
}

// A live query over the rows of one table (see RowsQuery). After writes whose rows the store knows, only
// those rows are read again, by key, and put in their place in the result; the cost grows with the rows
// changed, not with the result. Writes it cannot attribute to rows read the whole result again. A result
// that may be long is best a RecordList, which a patch does not copy whole.
template <class Table, class Records = std::vector<typename Table::Record>>
class RowsLiveQuery final : public LiveQuery<Records> {
public:
    using Record = typename Table::Record;

    RowsLiveQuery(Database* database, RowsQuery query, RecordFilter<Record> filter = {})
        : LiveQuery<Records>(database, {Table::info().name}, {})
        , m_query(std::move(query))
        , m_order(Table::info(), m_query)
        , m_filter(std::move(filter))
    {
    }

private:
    // The keys of the result's rows and their places in the order, in the result's order.
    struct Index {
        Index() = default;
        explicit Index(const RowOrder& order)
            : places(order.width())
        {
        }
        size_t size() const { return keys.size(); }

        std::vector<QString> keys;
        RowPlaces places;
    };
    template <class Container>
    struct RowsIn {
        explicit RowsIn(const RowOrder& order)
            : index(order)
        {
        }
        Container records;
        Index index;
    };
    // Rows read again for a patch, and rows read for a result.
    using Rows = RowsIn<std::vector<Record>>;
    using ResultRows = RowsIn<Records>;
    // What a patch does to the result, by place: rows replaced where they stand, then places taken out
    // (ascending), then rows put in, each at its place in the result as it stands by then.
    struct Edit {
        std::vector<std::pair<size_t, Record>> replaced;
        std::vector<size_t> removed;
        std::vector<std::pair<size_t, Record>> inserted;
    };
    // What only the store's jobs touch: whole reads on its reader, patches on its worker.
    struct WorkerState {
        std::mutex mutex;
        Index index;
    };

    bool followsRows() const override { return true; }

    void start() override
    {
        const QString& table = Table::info().name;
        const Changes changes = this->takeChanges();
        bool whole = this->takeWholeRun() || !this->m_value || changes.allRows(table);
        if (m_filter.key) {
            QVariant key = m_filter.key();
            whole = whole || key != m_filterKey;
            m_filterKey = std::move(key);
        }
        QSet<QString> keys;
        if (!whole) {
            keys = changes.keys(table);
            // Past this, reading the rows one by one and moving them costs more than one whole read.
            const qsizetype size = qsizetype(this->m_value->size());
            whole = keys.size() > 1024 || keys.size() * 8 > size + 64;
        }
        if (whole)
            startWhole();
        else
            startPatch(std::move(keys));
    }

    // Takes the row a statement stands on, when it passes the filter, with its key and place; the
    // record is read straight from the statement. The columns are found at the statement's first row,
    // so one collector serves one statement.
    class Collector {
    public:
        Collector(const RowOrder& order, const RecordFilter<Record>& filter, const QVariant& filterKey)
            : m_order(order)
            , m_filter(filter)
            , m_filterKey(filterKey)
        {
        }

        void take(const Statement& row, std::vector<Record>& records, Index& index)
        {
            if (!m_at)
                m_at.emplace(Table::columnsOf(row), m_order.columnsOf(row));
            Record record = Table::read(row, m_at->first);
            if (m_filter.keeps && !m_filter.keeps(record, m_filterKey))
                return;
            records.push_back(std::move(record));
            index.keys.push_back(m_order.keyOf(row, m_at->second));
            m_order.appendPlace(row, m_at->second, index.places);
        }

    private:
        const RowOrder& m_order;
        const RecordFilter<Record>& m_filter;
        const QVariant& m_filterKey;
        std::optional<std::pair<typename Table::Columns, RowOrder::Columns>> m_at;
    };

    // The whole result. A RecordList takes it a piece at a time, each piece built where it stays.
    static ResultRows collectWhole(const RowOrder& order, Connection& db, const std::vector<Value>& args,
                                   const RecordFilter<Record>& filter, const QVariant& filterKey)
    {
        constexpr bool inOneVector = std::is_same_v<Records, std::vector<Record>>;
        ResultRows into(order);
        Collector collector(order, filter, filterKey);
        std::vector<Record> piece;
        bool first = true;
        db.query(order.wholeSql(), args, [&](const Statement& row) {
            if (first) {
                first = false;
                const auto expected = size_t(row.rowsLastTime());
                if constexpr (inOneVector)
                    into.records.reserve(expected);
                else
                    piece.reserve(Records::pieceSize);
                into.index.keys.reserve(expected);
                into.index.places.reserve(expected);
            }
            if constexpr (inOneVector) {
                collector.take(row, into.records, into.index);
            } else {
                collector.take(row, piece, into.index);
                if (piece.size() == Records::pieceSize) {
                    into.records.append(std::exchange(piece, {}));
                    piece.reserve(Records::pieceSize);
                }
            }
        });
        if constexpr (!inOneVector)
            into.records.append(std::move(piece));
        // The same statement may give far fewer rows than last time.
        if (into.index.keys.capacity() > into.index.keys.size() + into.index.keys.size() / 8 + 16) {
            if constexpr (inOneVector)
                into.records.shrink_to_fit();
            into.index.keys.shrink_to_fit();
            into.index.places.shrinkToFit();
        }
        return into;
    }

    // How many rows a first read shows before the rest: more than the tallest window holds.
    static constexpr size_t firstPartRows = 256;
    // Rows of a result whose whole read takes long enough to hold up other reads: tens of milliseconds.
    static constexpr size_t longResultRows = 8192;
    // A first part in a RecordList carries the count of the rows still to come.
    static constexpr bool countsRowsToCome = requires(Records & list) { list.setRowsToCome(0); };

    // How many rows the next whole read is expected to give: as many as now, and those still to come.
    size_t expectedRows() const
    {
        size_t rows = this->m_value->size();
        if constexpr (countsRowsToCome)
            rows += this->m_value->rowsToCome();
        return rows;
    }

    void startWhole()
    {
        if (this->m_value)
            readWhole();
        else
            readFirstPart();
    }

    void readWhole()
    {
        const auto job = [query = m_query, order = m_order, filter = m_filter, key = m_filterKey,
                          state = m_state](Connection& db) {
            return takeWhole(*state, collectWhole(order, db, query.args, filter, key));
        };
        // A long result is read aside, so that the first part of a list being opened does not wait behind
        // it: this one already shows its length. A short one is read at once.
        Database* store = this->database();
        (expectedRows() > longResultRows ? store->readAside(job) : store->read(job))
            .then(this, [this](std::shared_ptr<const Records> records) { this->publish(std::move(records)); })
            .onFailed(this, [this](const std::exception& error) { failedWith(error); });
    }

    // Makes a result read whole the one patches start from.
    static std::shared_ptr<const Records> takeWhole(WorkerState& state, ResultRows rows)
    {
        std::lock_guard lock(state.mutex);
        state.index = std::move(rows.index);
        return std::make_shared<const Records>(std::move(rows.records));
    }

    // A first read takes the first screenful alone. A result that fits in it is the whole; a longer one
    // shows that part while the whole is read.
    void readFirstPart()
    {
        struct FirstPart {
            std::shared_ptr<const Records> records;
            bool whole = false;
        };
        this->database()
            ->read([query = m_query, order = m_order, filter = m_filter, key = m_filterKey,
                    state = m_state](Connection& db) {
                Collector collector(order, filter, key);
                std::vector<Record> records;
                ResultRows part(order);
                size_t rows = 0;
                // One row past the part tells whether more follow.
                db.query(order.wholeSql(), query.args, [&](const Statement& row) {
                    if (++rows > firstPartRows)
                        return false;
                    collector.take(row, records, part.index);
                    return true;
                });
                const bool whole = rows <= firstPartRows;
                appendRecords(part.records, std::move(records));
                if (whole)
                    return FirstPart{takeWhole(*state, std::move(part)), true};
                if constexpr (countsRowsToCome) {
                    // Counted rather than read, the rest is known long before it is read, so that its
                    // length shows at once. A filter may still leave some of it out.
                    const std::optional<Row> count = db.selectOne(order.countSql(), query.args);
                    const auto matching = count ? size_t(integerOf(count->at(0))) : size_t(0);
                    part.records.setRowsToCome(matching > firstPartRows ? matching - firstPartRows : 0);
                }
                return FirstPart{std::make_shared<const Records>(std::move(part.records)), false};
            })
            .then(this,
                  [this](FirstPart part) {
                      if (part.whole)
                          this->publish(std::move(part.records));
                      else
                          publishPart(std::move(part.records));
                  })
            .onFailed(this, [this](const std::exception& error) { failedWith(error); });
    }

    void publishPart(std::shared_ptr<const Records> part)
    {
        if (this->endsLater([this, part] { publishPart(part); }))
            return;
        this->m_value = SharedValue<Records>(std::move(part));
        this->markPartial();
        emit this->changed();
        readWhole();
    }

    // The result in view is shared and never changed: the worker patches one of its own.
    void startPatch(QSet<QString> keys)
    {
        this->database()
            ->run([query = m_query, order = m_order, filter = m_filter, key = m_filterKey, state = m_state,
                   shown = this->m_value.shared(), keys = std::move(keys)](Connection& db) {
                Collector collector(order, filter, key);
                Rows fresh(order);
                std::vector<Value> args;
                for (const QString& changed : keys) {
                    args.assign(1, changed);
                    args.insert(args.end(), query.args.begin(), query.args.end());
                    db.query(order.rowSql(), args, [&](const Statement& row) {
                        collector.take(row, fresh.records, fresh.index);
                        return false;
                    });
                }
                std::lock_guard lock(state->mutex);
                auto records = std::make_shared<Records>(*shown);
                const Edit edit = plan(order, keys, fresh, state->index);
                apply(edit, *records);
                notePatch(shown, records, replacedPlaces(edit));
                return std::shared_ptr<const Records>(std::move(records));
            })
            .then(this, [this](std::shared_ptr<const Records> records) { this->publish(std::move(records)); })
            .onFailed(this, [this](const std::exception& error) { failedWith(error); });
    }

    // The first of the index's rows that does not stand before row j of the fresh rows.
    static size_t firstNotBefore(const RowOrder& order, const Index& index, const Index& fresh, size_t j)
    {
        size_t low = 0;
        size_t high = index.size();
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (order.compare(index.places, mid, fresh.places, j) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    // Rows changed where they stand (a task ticked or renamed) are found by their place in the order,
    // which holds no ties, so such a patch does not walk the whole result. Nothing when a changed row
    // left the result, came into it or moved.
    static std::optional<Edit> replacedWhereTheyStand(const RowOrder& order, const QSet<QString>& changed,
                                                      Rows& fresh, const Index& index)
    {
        if (fresh.index.size() != size_t(changed.size()))
            return std::nullopt;
        std::vector<std::pair<size_t, size_t>> found; // (place in the result, row read again)
        found.reserve(fresh.index.size());
        for (size_t j = 0; j < fresh.index.size(); ++j) {
            const size_t low = firstNotBefore(order, index, fresh.index, j);
            if (low == index.size() || index.keys[low] != fresh.index.keys[j] ||
                order.compare(index.places, low, fresh.index.places, j) != 0)
                return std::nullopt;
            found.emplace_back(low, j);
        }
        std::sort(found.begin(), found.end());
        Edit edit;
        for (const auto& [i, j] : found)
            edit.replaced.emplace_back(i, std::move(fresh.records[j]));
        return edit;
    }

    // Takes out every changed row, then puts each one that still matches in its place. A row whose
    // place did not change is replaced where it stands, so a rename moves nothing. Brings the index
    // along and returns what the result must undergo.
    static Edit plan(const RowOrder& order, const QSet<QString>& changed, Rows& fresh, Index& index)
    {
        if (std::optional<Edit> inPlace = replacedWhereTheyStand(order, changed, fresh, index))
            return std::move(*inPlace);
        const std::vector<QString>& keys = index.keys;
        Edit edit;
        std::vector<bool> placed(fresh.index.size(), false);
        // Comparing a few keys directly is cheaper than hashing every key of a large result.
        const std::vector<QString> few = changed.size() <= 4
                                             ? std::vector<QString>(changed.begin(), changed.end())
                                             : std::vector<QString>();
        const auto isChanged = [&](const QString& key) {
            if (changed.size() > 4)
                return changed.contains(key);
            return std::find(few.begin(), few.end(), key) != few.end();
        };
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!isChanged(keys[i]))
                continue;
            const auto at = std::find(fresh.index.keys.begin(), fresh.index.keys.end(), keys[i]);
            const size_t j = size_t(at - fresh.index.keys.begin());
            if (at == fresh.index.keys.end() || order.compare(fresh.index.places, j, index.places, i) != 0) {
                edit.removed.push_back(i);
                continue;
            }
            edit.replaced.emplace_back(i, std::move(fresh.records[j]));
            placed[j] = true;
        }
        eraseAt(index.keys, edit.removed);
        index.places.erase(edit.removed);

        for (size_t j = 0; j < fresh.index.size(); ++j) {
            if (placed[j])
                continue;
            const size_t low = firstNotBefore(order, index, fresh.index, j);
            edit.inserted.emplace_back(low, std::move(fresh.records[j]));
            index.keys.insert(index.keys.begin() + qsizetype(low), std::move(fresh.index.keys[j]));
            index.places.insert(low, fresh.index.places, j);
        }
        return edit;
    }

    // What watchers of the shown result are told of the patch (see notePatch).
    static std::optional<std::vector<size_t>> replacedPlaces(const Edit& edit)
    {
        if (!edit.removed.empty() || !edit.inserted.empty())
            return std::nullopt;
        std::vector<size_t> places;
        places.reserve(edit.replaced.size());
        for (const auto& replaced : edit.replaced)
            places.push_back(replaced.first);
        return places;
    }

    static void apply(const Edit& edit, Records& records)
    {
        for (const auto& [i, record] : edit.replaced)
            replaceRecord(records, i, record);
        eraseAt(records, edit.removed);
        for (const auto& [i, record] : edit.inserted)
            insertRecord(records, i, record);
    }

    void failedWith(const std::exception& error)
    {
        // What the result holds may now be out of step with the table: read it whole next time.
        this->markWholeRun();
        this->fail(QString::fromUtf8(error.what()));
    }

    RowsQuery m_query;
    RowOrder m_order;
    RecordFilter<Record> m_filter;
    QVariant m_filterKey;
    std::shared_ptr<WorkerState> m_state = std::make_shared<WorkerState>();
};

// Watches the rows of one table that match the query, in its order.
template <class Table, class Records = std::vector<typename Table::Record>>
std::unique_ptr<LiveQuery<Records>> watchRows(Database& database, RowsQuery query,
                                              RecordFilter<typename Table::Record> filter = {})
{
    auto live =
        std::make_unique<RowsLiveQuery<Table, Records>>(&database, std::move(query), std::move(filter));
    live->readFirst();
    return live;
}

} // namespace tavrik::sql
