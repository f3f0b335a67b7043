#include "row_count.h"
#include "sync_test_data.h"
#include "temp_store.h"

#include "data/db/gen/tables.h"
#include "data/sync/sync_pull.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

const QString sharedId = QStringLiteral("same-id");

// The server's name of each deletable entity and the table the client keeps it in, written out here apart
// from the client's own map so that a wrong pair there shows.
const std::vector<std::pair<const char*, const char*>> tableOfEntity{
    {"tasklist", "task_lists"},
    {"tag", "tags"},
    {"note", "notes"},
    {"project", "projects"},
    {"task", "tasks"},
    {"subtask", "sub_tasks"},
    {"taskcomment", "task_comments"},
    {"archiveentry", "archive_entries"},
    {"projecttask", "project_tasks"},
    {"projectupdate", "project_updates"},
    {"media", "media_items"},
    {"attachment", "attachments"},
};

// A row of the given id with every column an insert must give filled in by its type.
void insertBareRow(sql::Connection& db, const sql::TableInfo& table, const QString& id)
{
    QStringList names{QStringLiteral("\"id\"")};
    std::vector<sql::Value> values{id};
    for (const sql::ColumnSpec& column : table.columns) {
        if (!column.required || column.name == u"id")
            continue;
        names << u'"' + column.name + u'"';
        if (column.definition.contains(QLatin1String("INTEGER")))
            values.emplace_back(qint64(0));
        else
            values.emplace_back(QStringLiteral("x"));
    }
    const QString marks = QStringList(names.size(), QStringLiteral("?")).join(u", ");
    db.execute(
        QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table.name, names.join(u", "), marks),
        values);
}

const sql::TableInfo& tableNamed(const char* name)
{
    for (const sql::TableInfo* table : db::allTables()) {
        if (table->name == QLatin1String(name))
            return *table;
    }
    throw std::logic_error(name);
}

qint64 rowsWithSharedId(sql::Connection& db, const char* table)
{
    return sql::integerOf(
        db.selectOne(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"id\" = ?").arg(QLatin1String(table)),
                     {sharedId})
            ->at(0));
}

} // namespace

// A row of one id stands in each of the twelve tables; a deletion of one entity takes its own table's row
// and leaves the other eleven.
TEST(PulledDeletions, EachEntityRemovesTheRowOfItsOwnTableAlone)
{
    test::TempStore store;
    qint64 seq = 1;
    for (const auto& [entity, ownTable] : tableOfEntity) {
        SCOPED_TRACE(entity);
        store.sync([](sql::Connection& c) {
            for (const auto& [_, table] : tableOfEntity) {
                if (rowsWithSharedId(c, table) == 0)
                    insertBareRow(c, tableNamed(table), sharedId);
            }
        });
        Json deletion = test::emptyPullAnswer(++seq);
        deletion["deleted"] = Json::array({Json{{"entity", entity}, {"id", sharedId.toStdString()}}});
        store.sync([&](sql::Connection& c) { test::applyPulled(c, deletion, seq - 1); });

        store.sync([&](sql::Connection& c) {
            for (const auto& [_, table] : tableOfEntity)
                EXPECT_EQ(rowsWithSharedId(c, table), table == ownTable ? 0 : 1) << table;
        });
    }
}
