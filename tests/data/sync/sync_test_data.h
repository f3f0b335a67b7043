/*
 * Builds the server answers, entity rows and queue rows that sync tests start from. The entity
 * builders share one base with an id and two timestamps and add a few fields of their kind, and a
 * test sets further fields on the returned value. The other helpers hand an answer to the pull
 * code, or put rows into the pending queue and count them.
 */
#pragma once

#include "data/db/gen/tables.h"
#include "data/sync/sync_pull.h"
#include "platform/json.h"

#include <QBuffer>

// Server rows and answers in the wire form, with only what a test needs spelled out.
namespace tavrik::test {

inline QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

// An answer with the six lists the protocol requires, all empty.
inline Json emptyPullAnswer(qint64 seq)
{
    return Json{{"tasklist", Json::array()},
                {"tag", Json::array()},
                {"note", Json::array()},
                {"task", Json::array()},
                {"archiveentry", Json::array()},
                {"deleted", Json::array()},
                {"seq", seq}};
}

// Applies an answer given as a value, read as the pull reads the server's text.
inline sync::PullOutcome applyPulled(sql::Connection& c, const Json& answer, qint64 since)
{
    // QBuffer keeps a pointer to this array and does not copy it, so the array must outlive the
    // device.
    QByteArray text = QByteArray::fromStdString(answer.dump());
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    return sync::applyPull(c, device, since);
}

inline Json syncedRow(const char* id)
{
    return Json{
        {"id", id}, {"created_at", "2026-03-01T08:00:00.000Z"}, {"updated_at", "2026-03-01T09:00:00.000Z"}};
}

inline Json serverTaskList(const char* id, const char* name)
{
    Json row = syncedRow(id);
    row["name"] = name;
    row["color"] = "#1fa06b";
    return row;
}

inline Json serverTask(const char* id, const char* listId, const char* title)
{
    Json row = syncedRow(id);
    row["list"] = listId;
    row["title"] = title;
    return row;
}

inline Json serverProject(const char* id, const char* name)
{
    Json row = syncedRow(id);
    row["name"] = name;
    row["start_date"] = "2026-03-01";
    return row;
}

inline Json serverProjectTask(const char* id, const char* projectId, const char* title)
{
    Json row = syncedRow(id);
    row["project"] = projectId;
    row["title"] = title;
    return row;
}

// The default time is 2026-02-25 06:13:20 UTC, which tests spell out as expected text, so changing
// it breaks them.
inline db::PendingMutationsCompanion mutation(const QString& entity, const QString& id, const QString& op,
                                              const QString& data, qint64 secs = 1'772'000'000)
{
    // No seq is given here. It comes with the insert, so the order of the enqueue calls is the
    // order of the queue.
    return db::PendingMutationsCompanion::insert(entity, id, op, data, at(secs));
}

inline void enqueue(sql::Connection& c, const db::PendingMutationsCompanion& row)
{
    sql::insertColumns(c, db::PendingMutationsTable::info(), row.toColumns(), sql::InsertMode::Insert,
                       row.describe());
}

inline qint64 queueLength(sql::Connection& c)
{
    // COUNT(*) without grouping gives one row even for an empty table, so the result is read
    // without a check.
    return sql::integerOf(c.selectOne(QStringLiteral("SELECT COUNT(*) FROM pending_mutations"))->at(0));
}

} // namespace tavrik::test
