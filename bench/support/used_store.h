#pragma once

#include "platform/sql/connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <utility>

namespace tavrik::bench {

// A store as months of use leave it, written straight into the file as an earlier run would have, with
// nothing queued for the server: lists "bench-list-000" (the main list) to "bench-list-NNN" and tasks
// "bench-task-NNNNN" numbered from 1. Of every 30 tasks 10 are due today, 10 are spread over the four
// months before and after it and 10 have no day; past days are half done, today a quarter. One title in
// five is long enough to wrap, one task in four carries a note, one in three a tag and one in twenty a
// checklist of three items; one in two hundred has a reminder in the coming month; one in a thousand is
// a daily or weekly template, and the next task its copy for today. The archive holds one entry for every
// twenty tasks over the past four months. Today's rollover has run.
struct UsedStore {
    int tasks = 10000;
    int lists = 100;
    // The list of task i, as an SQL expression over i; by default the tasks go round the lists.
    QString listOfTask;
    QDate today = QDate::currentDate();
    // Plain tasks alone, as a bare baseline: no day, note, tag, checklist, repeat or long title.
    bool bare = false;
};

// The statement with its names replaced: printf's own % patterns leave QString::arg no room.
inline QString filled(const char* statement, std::initializer_list<std::pair<const char*, QString>> values)
{
    QString text = QString::fromUtf8(statement);
    for (const auto& [name, value] : values)
        text.replace(QLatin1String(name), value);
    return text;
}

inline void seedUsedStore(sql::Connection& db, const UsedStore& store)
{
    const qint64 today = store.today.startOfDay().toSecsSinceEpoch();
    const QString listOfTask =
        store.listOfTask.isEmpty()
            ? filled("printf('bench-list-%03d', i % {lists})", {{"{lists}", QString::number(store.lists)}})
            : store.listOfTask;
    db.transaction([&] {
        db.exec(filled("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {last})"
                       " INSERT INTO task_lists (id, created_at, updated_at, name, color, is_main,"
                       " position, space)"
                       " SELECT printf('bench-list-%03d', i), 0, i, printf('List %d', i), '#3563e9',"
                       " i = 0, i + 1, 'work' FROM n",
                       {{"{last}", QString::number(store.lists - 1)}}));
        if (store.bare) {
            db.exec(filled("WITH RECURSIVE n(i) AS (SELECT 1 WHERE {tasks} > 0 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < {tasks})"
                           " INSERT INTO tasks (id, created_at, updated_at, list_id, title, position, color)"
                           " SELECT printf('bench-task-%05d', i), 0, 0, {list},"
                           " printf('Task number %d', i), i, '#3563e9' FROM n",
                           {{"{tasks}", QString::number(store.tasks)}, {"{list}", listOfTask}}));
            return;
        }
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19)"
                               " INSERT INTO tags (id, created_at, updated_at, name)"
                               " SELECT printf('bench-tag-%02d', i), 0, 0, printf('tag %d', i) FROM n"));
        // The day: 0 for today, -120 to 120 days from it for the spread, none for the rest.
        const QString offset = QStringLiteral("CASE WHEN i % 30 < 10 THEN 0 WHEN i % 30 < 20 THEN "
                                              "(i * 7919) % 241 - 120 END");
        db.exec(filled(
            "WITH RECURSIVE n(i) AS (SELECT 1 WHERE {tasks} > 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
            "{tasks}),"
            " t(i, list, day) AS (SELECT i, {list}, {offset} FROM n)"
            " INSERT INTO tasks (id, created_at, updated_at, list_id, title, done, done_at, scheduled_date,"
            " is_recurring, recurrence, origin_task_id, position, color, tag_ids, description, reminder_at)"
            " SELECT printf('bench-task-%05d', i), 0, 0, list,"
            " CASE WHEN i % 5 = 0 THEN printf('Task number %d: call the supplier about the delayed order,"
            " confirm the new delivery window with the warehouse and put the answer in the shared sheet"
            " before the weekly review', i) ELSE printf('Task number %d', i) END,"
            " done, CASE WHEN done THEN {today} + ifnull(day, 0) * 86400 + 36000 END,"
            " CASE WHEN i % 1000 = 1 THEN NULL WHEN i % 1000 = 2 THEN {today}"
            " WHEN day IS NOT NULL THEN {today} + day * 86400 END,"
            " i % 1000 = 1, CASE WHEN i % 1000 = 1 THEN CASE WHEN i % 2000 = 1 THEN 'daily' ELSE 'weekly'"
            " END ELSE 'none' END,"
            " CASE WHEN i % 1000 = 2 THEN printf('bench-task-%05d', i - 1) END,"
            " i, '#3563e9',"
            " CASE WHEN i % 9 = 0 THEN printf('[\"bench-tag-%02d\",\"bench-tag-%02d\"]', i % 20, (i + 7) % "
            "20)"
            " WHEN i % 3 = 0 THEN printf('[\"bench-tag-%02d\"]', i % 20) ELSE '[]' END,"
            " CASE WHEN i % 4 = 0 THEN 'Asked twice already.' || char(10) || 'The order number is on the"
            " last invoice; the warehouse wants it with the pallet count and the gate we deliver to.' END,"
            " CASE WHEN i % 200 = 0 THEN {now} + (i % 30 + 1) * 86400 END"
            " FROM (SELECT i, list, day, CASE WHEN i % 1000 = 1 THEN 0 WHEN day < 0 THEN i % 2 = 0"
            " WHEN day = 0 THEN i % 4 = 0 ELSE i % 10 = 0 END AS done FROM t)",
            {{"{tasks}", QString::number(store.tasks)},
             {"{list}", listOfTask},
             {"{offset}", offset},
             {"{today}", QString::number(today)},
             {"{now}", QString::number(QDateTime::currentSecsSinceEpoch())}}));
        db.exec(filled("WITH RECURSIVE n(i) AS (SELECT 20 WHERE {tasks} >= 20 UNION ALL SELECT i + 20 FROM n "
                       "WHERE i + 20 <= {tasks}), k(j) AS (VALUES (0), (1), (2))"
                       " INSERT INTO sub_tasks (id, created_at, updated_at, task_id, title, done, position)"
                       " SELECT printf('bench-item-%05d-%d', i, j), 0, 0, printf('bench-task-%05d', i),"
                       " printf('Step %d', j + 1), j = 0, j FROM n, k",
                       {{"{tasks}", QString::number(store.tasks)}}));
        db.exec(
            filled("WITH RECURSIVE n(i) AS (SELECT 1 WHERE {entries} > 0 UNION ALL SELECT i + 1 FROM n "
                   "WHERE i < {entries})"
                   " INSERT INTO archive_entries (id, created_at, updated_at, date, title, list_name,"
                   " space)"
                   " SELECT printf('bench-archive-%05d', i), 0, 0, {today} - (i % 120 + 1) * 86400 + 36000,"
                   " printf('Finished task %d', i), 'List 0', 'work' FROM n",
                   {{"{entries}", QString::number(store.tasks / 20)}, {"{today}", QString::number(today)}}));
        db.exec(filled("INSERT INTO key_values (key, value) VALUES ('last_rollover_date', '{today}')",
                       {{"{today}", store.today.toString(Qt::ISODate)}}));
    });
}

} // namespace tavrik::bench
