#include "async.h"
#include "temp_store.h"

#include "data/db/gen/tables.h"
#include "platform/sql/rows_live_query.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace tavrik;

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000);

db::Task task(const QString& id, const QString& list, qint64 position,
              const QString& title = QStringLiteral("x"))
{
    return db::Task{.id = id,
                    .createdAt = t0,
                    .updatedAt = t0,
                    .listId = list,
                    .title = title,
                    .position = position,
                    .color = QStringLiteral("#000000")};
}

struct Watched {
    sql::RowsQuery query;
    std::unique_ptr<sql::LiveQuery<std::vector<db::Task>>> live;
    std::unique_ptr<QSignalSpy> spy;
    // The same query with its result in pieces, as long lists hold theirs.
    std::unique_ptr<sql::LiveQuery<sql::RecordList<db::Task>>> pieced;
};

// What the query gives when it is run whole, as the live query's result must always read: read row by
// row, apart from the statement-direct reading the live query does.
std::vector<db::Task> wholeResult(test::TempStore& store, const sql::RowsQuery& query)
{
    const sql::RowOrder order(db::TasksTable::info(), query);
    return store.sync([&](sql::Connection& db) {
        std::vector<db::Task> records;
        for (const sql::Row& row : db.select(order.wholeSql(), query.args))
            records.push_back(db::TasksTable::map(row));
        return records;
    });
}

class RowsLiveQueryTest : public testing::Test {
protected:
    Watched& watch(sql::RowsQuery query)
    {
        Watched& w = m_watched.emplace_back();
        w.query = std::move(query);
        w.live = sql::watchRows<db::TasksTable>(m_store.db(), w.query);
        w.pieced = sql::watchRows<db::TasksTable, sql::RecordList<db::Task>>(m_store.db(), w.query);
        w.spy = std::make_unique<QSignalSpy>(w.live.get(), &sql::LiveQueryBase::changed);
        // A long result is told twice, its first part and then the whole, and the two queries read apart.
        EXPECT_TRUE(test::waitUntil([&] {
            return w.live->value().has_value() && !w.live->isPartial() && w.pieced->value().has_value() &&
                   !w.pieced->isPartial();
        }));
        return w;
    }
    // Runs a job, then lets every live query that it touched read and emit: the change notice, the run
    // and its result each take a turn of the event loop and a job on the worker.
    template <class F>
    void write(F&& job)
    {
        try {
            m_store.sync(std::forward<F>(job));
        } catch (const std::runtime_error&) {
            // A rolled-back write tells nobody.
        }
        settle();
    }
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            test::await(m_store->run([](sql::Connection&) {}));
            test::await(m_store->read([](sql::Connection&) {}));
            test::drainEvents();
        }
    }
    void expectEveryResultWhole(const QString& after)
    {
        for (const Watched& w : m_watched) {
            const std::vector<db::Task> whole = wholeResult(m_store, w.query);
            ASSERT_EQ(*w.live->value(), whole)
                << "where " << w.query.where.toStdString() << " after " << after.toStdString();
            ASSERT_EQ(w.pieced->value()->toVector(), whole)
                << "in pieces, where " << w.query.where.toStdString() << " after " << after.toStdString();
        }
    }

    test::TempStore m_store;
    std::deque<Watched> m_watched;
};

} // namespace

// Random writes of every kind; after each, every live query reads exactly what the whole query reads.
TEST_F(RowsLiveQueryTest, FollowsEveryKindOfWriteAsAWholeRunWould)
{
    watch({.where = QStringLiteral("list_id = ? AND deleted_at IS NULL"),
           .args = {QStringLiteral("a")},
           .orderBy = {{QStringLiteral("position")}}});
    // Text in code point order (an astral character after U+FFFD), nullable columns, several terms.
    watch({.where = QStringLiteral("deleted_at IS NULL"),
           .orderBy = {{QStringLiteral("title"), true}, {QStringLiteral("position")}}});
    watch({.orderBy = {{QStringLiteral("done")}, {QStringLiteral("reminder_at"), true}}});

    std::mt19937 random(20261214);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QStringList titles = {QStringLiteral("apple"),         QStringLiteral("Apple"),
                                QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\U0001F600 smile"),
                                QStringLiteral("\uFFFD"),        QString()};
    const QStringList lists = {QStringLiteral("a"), QStringLiteral("b")};
    int made = 0;
    const auto newTask = [&] {
        db::Task t =
            task(QStringLiteral("t%1").arg(made++), lists[pick(2)], pick(12), titles[pick(titles.size())]);
        t.done = pick(2) == 0;
        if (pick(2) == 0)
            t.reminderAt = t0.addSecs(pick(5));
        return t;
    };
    const auto someId = [&] { return QStringLiteral("t%1").arg(pick(std::max(made, 1))); };
    db::AppDatabase other(m_store.path());

    for (int step = 0; step < 400; ++step) {
        const int kind = step < 30 ? 0 : pick(13);
        QString what;
        switch (kind) {
        case 0:
            what = "insert";
            write([t = newTask()](sql::Connection& db) { sql::insert<db::TasksTable>(db, t); });
            break;
        case 1:
            what = "bulk insert";
            write([ts = std::vector{newTask(), newTask(), newTask(), newTask()}](sql::Connection& db) {
                db.transaction([&] {
                    for (const db::Task& t : ts)
                        sql::insert<db::TasksTable>(db, t);
                });
            });
            break;
        case 2:
        case 3:
            what = "replace: rename, move in the order, or in or out of the list";
            write([id = someId(), title = titles[pick(titles.size())], position = pick(12),
                   list = lists[pick(2)], field = pick(3)](sql::Connection& db) {
                auto t = sql::selectById<db::TasksTable>(db, id);
                if (!t)
                    return;
                db::Task changed = field == 0   ? t->copyWith({.title = title})
                                   : field == 1 ? t->copyWith({.position = position})
                                                : t->copyWith({.listId = list});
                sql::replace<db::TasksTable>(db, changed);
            });
            break;
        case 4:
            what = "soft delete";
            write([id = someId()](sql::Connection& db) {
                sql::update<db::TasksTable>(db, db::TasksCompanion{.deletedAt = std::optional(t0)},
                                            QStringLiteral("id = ?"), {id});
            });
            break;
        case 5:
            what = "bulk soft delete";
            write([list = lists[pick(2)], below = pick(4)](sql::Connection& db) {
                sql::update<db::TasksTable>(db, db::TasksCompanion{.deletedAt = std::optional(t0)},
                                            QStringLiteral("list_id = ? AND position < ?"),
                                            {list, qint64(below)});
            });
            break;
        case 6:
            what = "restore";
            write([id = someId()](sql::Connection& db) {
                sql::update<db::TasksTable>(db, db::TasksCompanion{.deletedAt = std::optional<QDateTime>()},
                                            QStringLiteral("id = ?"), {id});
            });
            break;
        case 7:
            what = "delete";
            write([id = someId()](sql::Connection& db) { sql::deleteById<db::TasksTable>(db, id); });
            break;
        case 8:
            what = "insert or replace, which gives the row a new rowid";
            write([t = newTask(), id = someId()](sql::Connection& db) {
                db::Task same = t;
                same.id = id;
                sql::insertOrReplace<db::TasksTable>(db, same);
            });
            break;
        case 9:
            what = "insert or update";
            write([t = newTask(), id = someId()](sql::Connection& db) {
                db::Task same = t;
                same.id = id;
                sql::insertOrUpdate<db::TasksTable>(db, same);
            });
            break;
        case 10:
            what = "rolled back";
            write([t = newTask()](sql::Connection& db) {
                db.transaction([&] {
                    sql::insert<db::TasksTable>(db, t);
                    throw std::runtime_error("midway");
                });
            });
            break;
        case 11:
            what = "a write that names no rows";
            write([list = lists[pick(2)]](sql::Connection& db) {
                db.execute(QStringLiteral("UPDATE tasks SET position = position + 1 WHERE list_id = ?"),
                           {list});
                db.markChanged(QStringLiteral("tasks"));
            });
            break;
        case 12:
            what = "another window's write, then refresh";
            test::await(
                other.run([t = newTask()](sql::Connection& db) { sql::insert<db::TasksTable>(db, t); }));
            m_store->notifyChanged();
            settle();
            break;
        }
        expectEveryResultWhole(QStringLiteral("step %1: %2").arg(step).arg(what));
    }
    other.close().waitForFinished();
}

// Rows that no write touched are not read again: a change made behind the store's back stays unseen
// until a whole run, which shows that a write re-reads its own rows alone.
TEST_F(RowsLiveQueryTest, RereadsOnlyTheRowsAWriteChanged)
{
    Watched& w =
        watch({.where = QStringLiteral("deleted_at IS NULL"), .orderBy = {{QStringLiteral("position")}}});
    write([](sql::Connection& db) {
        for (int n = 0; n < 10; ++n)
            sql::insert<db::TasksTable>(db, task(QStringLiteral("t%1").arg(n), QStringLiteral("a"), n));
    });
    m_store.sync([](sql::Connection& db) {
        db.execute(QStringLiteral("UPDATE tasks SET title = 'unseen' WHERE id = 't1'"));
    });
    write([](sql::Connection& db) {
        sql::replace<db::TasksTable>(
            db, task(QStringLiteral("t5"), QStringLiteral("a"), 0, QStringLiteral("moved")));
    });
    const std::vector<db::Task>& rows = *w.live->value();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[1].id, QStringLiteral("t5"));
    EXPECT_EQ(rows[1].title, QStringLiteral("moved"));
    EXPECT_EQ(rows[2].title, QStringLiteral("x"));

    m_store->notifyChanged();
    ASSERT_TRUE(test::waitUntil([&] { return w.live->value()->at(2).title == QStringLiteral("unseen"); }));
}

// Watchers keep the result they were given while the query moves on, by patch or by a whole read, also
// when the query would reuse a result no longer shown for its next patch.
TEST_F(RowsLiveQueryTest, AResultAWatcherHoldsNeverChanges)
{
    Watched& w =
        watch({.where = QStringLiteral("deleted_at IS NULL"), .orderBy = {{QStringLiteral("position")}}});
    write([](sql::Connection& db) {
        for (int n = 0; n < 3; ++n)
            sql::insert<db::TasksTable>(db, task(QStringLiteral("t%1").arg(n), QStringLiteral("a"), n));
    });
    const auto rename = [this](const QString& title) {
        write([title](sql::Connection& db) {
            sql::replace<db::TasksTable>(db, task(QStringLiteral("t1"), QStringLiteral("a"), 1, title));
        });
    };
    rename(QStringLiteral("first"));
    const SharedValue<std::vector<db::Task>> held = w.live->value();
    const std::vector<db::Task> before = *held;

    for (const QString& title :
         {QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("fourth")}) {
        rename(title);
        ASSERT_EQ(w.live->value()->at(1).title, title);
    }
    m_store.sync(
        [](sql::Connection& db) { db.execute(QStringLiteral("DELETE FROM tasks WHERE id = 't0'")); });
    m_store->notifyChanged();
    ASSERT_TRUE(test::waitUntil([&] { return w.live->value()->size() == 2; }));

    EXPECT_EQ(*held, before);
}

// A patch of a long result held in pieces copies only the piece its row falls in; the result before it
// is left as it was.
TEST_F(RowsLiveQueryTest, APatchOfAResultInPiecesSharesEveryPieceItDidNotChange)
{
    write([](sql::Connection& db) {
        for (int n = 0; n < 1000; ++n)
            sql::insert<db::TasksTable>(db, task(QStringLiteral("t%1").arg(n), QStringLiteral("a"), n));
    });
    Watched& w =
        watch({.where = QStringLiteral("deleted_at IS NULL"), .orderBy = {{QStringLiteral("position")}}});
    ASSERT_TRUE(test::waitUntil([&] { return !w.pieced->isPartial(); }));
    const std::shared_ptr<const sql::RecordList<db::Task>> before = w.pieced->value().shared();
    write([](sql::Connection& db) {
        sql::replace<db::TasksTable>(
            db, task(QStringLiteral("t500"), QStringLiteral("a"), 500, QStringLiteral("renamed")));
    });
    const std::shared_ptr<const sql::RecordList<db::Task>> after = w.pieced->value().shared();

    ASSERT_NE(before, after);
    EXPECT_EQ((*before)[500].title, QStringLiteral("x"));
    EXPECT_EQ((*after)[500].title, QStringLiteral("renamed"));
    EXPECT_NE(&(*before)[500], &(*after)[500]);
    for (const size_t place : {size_t(0), size_t(255), size_t(999)})
        EXPECT_EQ(&(*before)[place], &(*after)[place]) << "record " << place << " was copied";
    expectEveryResultWhole(QStringLiteral("a rename"));
}

// A watcher holding the result before a patch learns which rows were replaced where they stood, and only
// for that pair of results and only when nothing moved, was taken out or put in.
TEST_F(RowsLiveQueryTest, TellsWhichRowsAPatchReplacedWhereTheyStood)
{
    Watched& w =
        watch({.where = QStringLiteral("deleted_at IS NULL"), .orderBy = {{QStringLiteral("position")}}});
    write([](sql::Connection& db) {
        for (int n = 0; n < 20; ++n)
            sql::insert<db::TasksTable>(db, task(QStringLiteral("t%1").arg(n), QStringLiteral("a"), n));
    });
    const auto change = [this](const std::vector<db::Task>& tasks) {
        write([tasks](sql::Connection& db) {
            for (const db::Task& changed : tasks)
                sql::replace<db::TasksTable>(db, changed);
        });
    };
    using Places = std::optional<std::vector<size_t>>;

    auto before = w.live->value().shared();
    change({task(QStringLiteral("t12"), QStringLiteral("a"), 12, QStringLiteral("renamed")),
            task(QStringLiteral("t3"), QStringLiteral("a"), 3, QStringLiteral("renamed"))});
    auto renamed = w.live->value().shared();
    EXPECT_EQ(sql::replacedRows(before, renamed), Places(std::vector<size_t>{3, 12}));
    EXPECT_EQ(sql::replacedRows(renamed, before), std::nullopt);

    change({task(QStringLiteral("t5"), QStringLiteral("a"), 30)});
    auto moved = w.live->value().shared();
    EXPECT_EQ(sql::replacedRows(renamed, moved), std::nullopt) << "a row moved";

    change({task(QStringLiteral("t6"), QStringLiteral("a"), 6, QStringLiteral("renamed"))});
    change({task(QStringLiteral("t7"), QStringLiteral("a"), 7, QStringLiteral("renamed"))});
    EXPECT_EQ(sql::replacedRows(moved, w.live->value().shared()), std::nullopt) << "two patches apart";
    EXPECT_EQ(sql::replacedRows(before, renamed), Places(std::vector<size_t>{3, 12})) << "still held";
}

// An order column read whole as integers takes NULL, text and reals from later patches, in a long result
// and in one held in pieces: the rows keep their order through ticks, moves and rows put in after it.
TEST_F(RowsLiveQueryTest, AnOrderColumnOfIntegersTakesOtherValuesFromPatches)
{
    write([](sql::Connection& db) {
        for (int n = 0; n < 600; ++n) {
            db::Task t = task(QStringLiteral("t%1").arg(n), QStringLiteral("a"), n % 7);
            t.reminderAt = t0.addSecs(n % 11);
            sql::insert<db::TasksTable>(db, t);
        }
    });
    Watched& w = watch({.where = QStringLiteral("list_id = ?"),
                        .args = {QStringLiteral("a")},
                        .orderBy = {{QStringLiteral("reminder_at"), true}, {QStringLiteral("position")}}});
    ASSERT_TRUE(test::waitUntil([&] { return !w.live->isPartial() && !w.pieced->isPartial(); }));
    expectEveryResultWhole(QStringLiteral("the whole read"));

    const auto setColumn = [this](const QString& id, const QString& column, const sql::Value& value) {
        write([=](sql::Connection& db) {
            db.execute(QStringLiteral("UPDATE tasks SET %1 = ? WHERE id = ?").arg(column), {value, id});
            db.markRowChanged(QStringLiteral("tasks"), id);
        });
        expectEveryResultWhole(QStringLiteral("%1 of %2 set").arg(column, id));
    };
    const auto tick = [this](const QString& id) {
        write([id](sql::Connection& db) {
            sql::update<db::TasksTable>(db, db::TasksCompanion{.done = true}, QStringLiteral("id = ?"), {id});
        });
        expectEveryResultWhole(QStringLiteral("%1 ticked").arg(id));
    };
    setColumn(QStringLiteral("t10"), QStringLiteral("reminder_at"), sql::Value());
    tick(QStringLiteral("t300"));
    tick(QStringLiteral("t10"));
    setColumn(QStringLiteral("t20"), QStringLiteral("position"), QStringLiteral("later"));
    setColumn(QStringLiteral("t30"), QStringLiteral("position"), 2.5);
    tick(QStringLiteral("t31"));
    setColumn(QStringLiteral("t40"), QStringLiteral("position"), QStringLiteral("sooner"));
    write([](sql::Connection& db) {
        sql::insert<db::TasksTable>(db, task(QStringLiteral("new"), QStringLiteral("a"), 3));
    });
    expectEveryResultWhole(QStringLiteral("a row put in"));
    tick(QStringLiteral("t599"));
}

// The worker runs one job at a time: after a write, the queries that follow its rows are asked first, so
// a changed row is not held up behind whole reads of the same table, whatever order they were made in.
TEST_F(RowsLiveQueryTest, FollowersOfAWriteRunBeforeWholeReadsOfTheSameTable)
{
    std::vector<QString> finished;
    std::vector<std::unique_ptr<sql::LiveQuery<qint64>>> wholeReads;
    for (int n = 0; n < 8; ++n) {
        wholeReads.push_back(m_store->watch<qint64>({QStringLiteral("tasks")}, [](sql::Connection& db) {
            return sql::integerOf(db.selectOne(QStringLiteral("SELECT count(*) FROM tasks"), {})->at(0));
        }));
        QObject::connect(wholeReads.back().get(), &sql::LiveQueryBase::changed,
                         [&finished] { finished.push_back(QStringLiteral("whole")); });
    }
    Watched& rows = watch({.where = QStringLiteral("deleted_at IS NULL")});
    QObject::connect(rows.live.get(), &sql::LiveQueryBase::changed,
                     [&finished] { finished.push_back(QStringLiteral("rows")); });
    // Every first read has come in, so that only the writes' runs are counted.
    ASSERT_TRUE(test::waitUntil([&] {
        return std::all_of(wholeReads.begin(), wholeReads.end(),
                           [](const auto& live) { return live->value().has_value(); });
    }));
    settle();

    for (int n = 0; n < 5; ++n) {
        finished.clear();
        // The worker is held until every query has asked for its run: a run that ends before its caller
        // hears of it is published at once, ahead of runs asked for earlier, which says nothing of the
        // order the worker took them in.
        QSemaphore held;
        const QFuture<void> written = m_store->run([n](sql::Connection& db) {
            sql::insert<db::TasksTable>(db, task(QStringLiteral("t%1").arg(n), QStringLiteral("a"), n));
        });
        const QFuture<void> holding = m_store->run([&held](sql::Connection&) { held.acquire(); });
        const bool writtenInTime = test::waitUntil([&] { return written.isFinished(); });
        test::drainEvents();
        held.release();
        ASSERT_TRUE(writtenInTime);
        test::await(holding);
        ASSERT_TRUE(test::waitUntil([&] { return finished.size() >= 9; }));
        ASSERT_EQ(finished.size(), 9u);
        EXPECT_EQ(finished.front(), QStringLiteral("rows")) << "after write " << n;
    }
}

// A long result's first read shows its first screenful while the rest is read, marked as a part; a short
// one is shown once, whole.
TEST_F(RowsLiveQueryTest, AFirstReadOfALongResultShowsItsFirstPartBeforeTheRest)
{
    m_store.sync([](sql::Connection& db) {
        for (int n = 0; n < 1000; ++n)
            sql::insert<db::TasksTable>(db, task(QStringLiteral("t%1").arg(n), QStringLiteral("long"), n));
        for (int n = 0; n < 10; ++n)
            sql::insert<db::TasksTable>(db, task(QStringLiteral("s%1").arg(n), QStringLiteral("short"), n));
    });
    using Records = sql::RecordList<db::Task>;
    const auto shown = [this](const QString& list, sql::RecordFilter<db::Task> filter = {}) {
        const sql::RowsQuery query{.where = QStringLiteral("list_id = ?"),
                                   .args = {list},
                                   .orderBy = {{QStringLiteral("position")}}};
        auto live = sql::watchRows<db::TasksTable, Records>(m_store.db(), query, std::move(filter));
        std::vector<std::pair<std::shared_ptr<const Records>, bool>> results;
        QObject::connect(live.get(), &sql::LiveQueryBase::changed, live.get(), [&results, raw = live.get()] {
            results.emplace_back(raw->value().shared(), raw->isPartial());
        });
        EXPECT_TRUE(test::waitUntil([&] { return !results.empty() && !results.back().second; }));
        settle();
        return results;
    };

    const auto longList = shown(QStringLiteral("long"));
    ASSERT_EQ(longList.size(), 2u);
    EXPECT_TRUE(longList[0].second);
    const Records& part = *longList[0].first;
    ASSERT_GE(part.size(), 20u);
    ASSERT_LT(part.size(), 1000u);
    EXPECT_EQ(part.size() + part.rowsToCome(), 1000u) << "the rest is counted before it is read";
    const Records& whole = *longList[1].first;
    EXPECT_EQ(whole.toVector(), wholeResult(m_store, {.where = QStringLiteral("list_id = 'long'"),
                                                      .orderBy = {{QStringLiteral("position")}}}));
    EXPECT_EQ(whole.rowsToCome(), 0u);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin())) << "the whole's beginning";

    // A filter may leave out rows of the rest: they are counted all the same, and the whole is exact.
    const auto filtered =
        shown(QStringLiteral("long"),
              {.key = [] { return QVariant(0); },
               .keeps = [](const db::Task& t, const QVariant&) { return t.position % 2 == 0; }});
    ASSERT_EQ(filtered.size(), 2u);
    const Records& filteredPart = *filtered[0].first;
    EXPECT_GE(filteredPart.rowsToCome(), 500u - filteredPart.size());
    EXPECT_LE(filteredPart.size() + filteredPart.rowsToCome(), 1000u);
    EXPECT_EQ(filtered[1].first->size(), 500u);

    const auto shortList = shown(QStringLiteral("short"));
    ASSERT_EQ(shortList.size(), 1u);
    EXPECT_EQ(shortList[0].first->size(), 10u);
    EXPECT_EQ(shortList[0].first->rowsToCome(), 0u);
}

// A filtered result read whole in pieces, then patched: a row the filter now keeps lands in its place,
// one it drops goes, and the rows between stay as read.
TEST_F(RowsLiveQueryTest, AFilteredLongResultIsReadWholeAndPatchedInPlace)
{
    m_store.sync([](sql::Connection& db) {
        for (int n = 0; n < 1000; ++n)
            sql::insert<db::TasksTable>(db, task(QStringLiteral("t%1").arg(n), QStringLiteral("a"), n));
    });
    const sql::RowsQuery query{.where = QStringLiteral("list_id = ?"),
                               .args = {QStringLiteral("a")},
                               .orderBy = {{QStringLiteral("position")}}};
    const auto even = [](const db::Task& t) { return t.position % 2 == 0; };
    auto live = sql::watchRows<db::TasksTable, sql::RecordList<db::Task>>(
        m_store.db(), query,
        {.key = [] { return QVariant(0); },
         .keeps = [even](const db::Task& t, const QVariant&) { return even(t); }});
    const auto expected = [&] {
        std::vector<db::Task> kept = wholeResult(m_store, query);
        std::erase_if(kept, [&](const db::Task& t) { return !even(t); });
        return kept;
    };
    ASSERT_TRUE(test::waitUntil([&] { return live->value().has_value() && !live->isPartial(); }));
    settle();
    ASSERT_EQ(live->value()->size(), 500u);
    EXPECT_EQ(live->value()->toVector(), expected());

    write([](sql::Connection& db) {
        db::Task moved = task(QStringLiteral("t301"), QStringLiteral("a"), 600);
        sql::replace<db::TasksTable>(db, moved);
        db::Task dropped = task(QStringLiteral("t400"), QStringLiteral("a"), 401);
        sql::replace<db::TasksTable>(db, dropped);
        sql::replace<db::TasksTable>(
            db, task(QStringLiteral("t10"), QStringLiteral("a"), 10, QStringLiteral("renamed")));
    });
    EXPECT_EQ(live->value()->toVector(), expected());
    EXPECT_EQ((*live->value())[5].title, QStringLiteral("renamed"));
}

// The rest of a long result, once its length shows, is read aside: a list opened meanwhile shows at once.
// The rest of a shorter one is read at once.
TEST_F(RowsLiveQueryTest, TheRestOfALongResultDoesNotHoldUpAListOpenedMeanwhile)
{
    write([](sql::Connection& db) {
        db.transaction([&db] {
            for (int n = 0; n < 10000; ++n)
                sql::insert<db::TasksTable>(db,
                                            task(QStringLiteral("t%1").arg(n), QStringLiteral("long"), n));
            for (int n = 0; n < 1000; ++n)
                sql::insert<db::TasksTable>(db,
                                            task(QStringLiteral("m%1").arg(n), QStringLiteral("medium"), n));
            sql::insert<db::TasksTable>(db, task(QStringLiteral("s"), QStringLiteral("short"), 0));
        });
    });
    const auto listOf = [](const char* list) {
        return sql::RowsQuery{.where = QStringLiteral("list_id = ?"),
                              .args = {QString::fromLatin1(list)},
                              .orderBy = {{QStringLiteral("position")}}};
    };
    QSemaphore held;
    const QFuture<void> holding = m_store->readAside([&held](sql::Connection&) { held.acquire(); });
    auto longList = sql::watchRows<db::TasksTable, sql::RecordList<db::Task>>(m_store.db(), listOf("long"));
    EXPECT_TRUE(test::waitUntil([&] { return longList->value().has_value(); }));
    auto shortList = sql::watchRows<db::TasksTable, sql::RecordList<db::Task>>(m_store.db(), listOf("short"));
    const bool shownWhileTheRestWaits = test::waitUntil([&] { return shortList->value().has_value(); });
    auto mediumList =
        sql::watchRows<db::TasksTable, sql::RecordList<db::Task>>(m_store.db(), listOf("medium"));
    const bool mediumReadWhole =
        test::waitUntil([&] { return mediumList->value().has_value() && !mediumList->isPartial(); });
    const bool restWaited = !test::waitUntil([&] { return !longList->isPartial(); }, 300);
    held.release();
    test::await(holding);

    EXPECT_TRUE(shownWhileTheRestWaits);
    EXPECT_TRUE(mediumReadWhole);
    EXPECT_TRUE(restWaited);
    ASSERT_TRUE(test::waitUntil([&] { return !longList->isPartial(); }));
    EXPECT_EQ(longList->value()->size(), 10000u);
}

// A whole read runs on the store's reader: a long job on the store's worker does not hold it up.
TEST_F(RowsLiveQueryTest, AWholeReadIsNotHeldUpBehindTheStoresOtherJobs)
{
    write([](sql::Connection& db) {
        for (int n = 0; n < 10; ++n)
            sql::insert<db::TasksTable>(db, task(QStringLiteral("t%1").arg(n), QStringLiteral("a"), n));
    });
    QSemaphore held;
    const QFuture<void> holding = m_store->run([&held](sql::Connection&) { held.acquire(); });

    Watched& w = watch({.where = QStringLiteral("deleted_at IS NULL")});
    const bool readWhileHeld = w.spy->count() == 1;
    held.release();
    test::await(holding);

    EXPECT_TRUE(readWhileHeld);
    EXPECT_EQ(w.live->value()->size(), 10u);
}
