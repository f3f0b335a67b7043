#pragma once

#include "async.h"
#include "temp_store.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tavrik::db {

// Readable records in failure messages.
template <class R>
requires requires(const R& r)
{
    r.toString();
}
void PrintTo(const R& record, std::ostream* out)
{
    *out << record.toString().toStdString();
}

} // namespace tavrik::db

namespace tavrik::test {

// A fresh store with direct access to its rows: rows put in place the way a pull would store them
// (written directly, never queued), rows read back, and the queue of pending changes.
class StoreTest : public ::testing::Test {
protected:
    template <class T>
    static T wait(QFuture<T> future)
    {
        return await(std::move(future));
    }

    // Store times are whole seconds: compare what was written with what can be read back.
    static QDateTime seconds(const QDateTime& t)
    {
        return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch());
    }

    template <class Table>
    void put(const typename Table::Record& record)
    {
        store.sync([record](sql::Connection& c) { sql::insert<Table>(c, record); });
    }
    template <class Table>
    void putOver(const typename Table::Record& record)
    {
        store.sync([record](sql::Connection& c) { sql::insertOrReplace<Table>(c, record); });
    }
    template <class Table>
    std::optional<typename Table::Record> stored(const QString& id)
    {
        return store.sync([id](sql::Connection& c) { return sql::selectById<Table>(c, id); });
    }
    template <class Table>
    std::vector<typename Table::Record> all(const QString& clause = {},
                                            const std::vector<sql::Value>& args = {})
    {
        return store.sync([clause, args](sql::Connection& c) { return sql::select<Table>(c, clause, args); });
    }

    std::optional<QString> value(const QString& key) { return wait(store->getValue(key)); }
    void setValue(const QString& key, const QString& v) { wait(store->setValue(key, v)); }

    std::vector<db::PendingMutation> mutations()
    {
        return all<db::PendingMutationsTable>(QStringLiteral("ORDER BY seq"));
    }
    // Each queued change as "entity op", in queue order.
    QStringList queueSummary()
    {
        QStringList summary;
        for (const db::PendingMutation& m : mutations())
            summary << m.entity + QLatin1Char(' ') + m.op;
        return summary;
    }
    void clearMutations()
    {
        store.sync([](sql::Connection& c) { c.execute(QStringLiteral("DELETE FROM pending_mutations")); });
    }

    TempStore store;
};

} // namespace tavrik::test
