#include "data/db/schema_upgrade.h"

#include "data/db/gen/tables.h"

#include <QDebug>
#include <QSet>

namespace tavrik::db {
namespace {

struct Action {
    enum Kind { Create, AddColumn, ForgetSyncSeq } kind;
    QString table;
    QString column;
};

struct Step {
    int version;
    std::vector<Action> actions;
};

Action create(const char* table)
{
    return {Action::Create, QString::fromLatin1(table), {}};
}
Action add(const char* table, const char* column)
{
    return {Action::AddColumn, QString::fromLatin1(table), QString::fromLatin1(column)};
}
Action forgetSyncSeq()
{
    return {Action::ForgetSyncSeq, {}, {}};
}

// The steps in the order they run; each runs when the stored version is below its number.
const std::vector<Step>& upgradeSteps()
{
    static const std::vector<Step> steps{
        {2, {create("projects"), create("project_tasks"), create("project_updates")}},
        {4, {add("tasks", "priority")}},
        {8, {add("tasks", "source")}},
        {9,
         {add("notes", "pinned"), add("notes", "project_id"), add("media_items", "name"),
          create("attachments")}},
        {10, {add("tasks", "focused"), add("task_lists", "project_id"), add("task_lists", "project_main")}},
        {11,
         {add("task_lists", "shared_role"), add("task_lists", "owner_name"), add("projects", "shared_role"),
          add("projects", "owner_name")}},
        {12,
         {add("task_lists", "space"), add("notes", "space"), add("projects", "space"),
          add("archive_entries", "space")}},
        {13, {add("tasks", "assignee")}},
        {14, {add("projects", "pinned"), add("projects", "position")}},
        {15, {create("sub_tasks"), add("projects", "task_statuses"), add("project_tasks", "status")}},
        {16, {create("task_comments"), add("tasks", "assignees"), add("tasks", "description")}},
        {17, {add("project_tasks", "priority")}},
        {18, {add("project_tasks", "description")}},
        {19, {add("tasks", "carried_since")}},
        {20,
         {add("project_tasks", "assignee_ids"), add("project_tasks", "assignees"),
          add("project_updates", "author_name")}},
        {21,
         {add("tasks", "ref_task_id"), add("tasks", "ref_project_task_id"), add("tasks", "ref_project_id")}},
        {22, {forgetSyncSeq()}},
        {23,
         {add("notes", "kind"), add("notes", "meeting_at"), add("notes", "duration_s"),
          add("notes", "attendees"), forgetSyncSeq()}},
        {24, {add("projects", "paused_until"), forgetSyncSeq()}},
        {7, {add("task_lists", "archived"), add("notes", "archived")}},
        {6, {add("project_updates", "media_id")}},
        {5, {add("tasks", "recur_weekday"), add("tasks", "reminder_at"), add("tasks", "reminder_time")}},
        {3, {create("media_items"), add("tasks", "media_id"), add("notes", "media_id")}},
    };
    return steps;
}

const sql::TableInfo& tableNamed(const QString& name)
{
    for (const sql::TableInfo* table : allTables()) {
        if (table->name == name)
            return *table;
    }
    throw sql::Error(QStringLiteral("unknown table %1").arg(name));
}

// Lower-cased, as SQLite compares column names without regard to case.
QSet<QString> existingColumns(sql::Connection& db, const QString& table)
{
    QSet<QString> columns;
    for (const sql::Row& row : db.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        columns.insert(sql::textOf(row.at(0)).toLower());
    return columns;
}

// Adding is skipped where the column is already there or its table is still to be created by a later
// step: that is what lets a file of version 1 or 2 reach the current schema, and a retried upgrade
// run again over columns it already added.
void addColumn(sql::Connection& db, const sql::TableInfo& table, const sql::ColumnSpec& column)
{
    db.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2;").arg(table.name, column.definition));
}

void addColumnIfMissing(sql::Connection& db, const QString& tableName, const QString& columnName)
{
    const sql::TableInfo& table = tableNamed(tableName);
    const QSet<QString> existing = existingColumns(db, tableName);
    if (existing.isEmpty() || existing.contains(columnName))
        return;
    addColumn(db, table, *table.column(columnName));
}

void runAction(sql::Connection& db, const Action& action)
{
    switch (action.kind) {
    case Action::Create:
        db.exec(tableNamed(action.table).createStatement());
        break;
    case Action::AddColumn:
        addColumnIfMissing(db, action.table, action.column);
        break;
    case Action::ForgetSyncSeq:
        db.exec(QStringLiteral("DELETE FROM key_values WHERE key = 'sync_seq'"));
        break;
    }
}

// Beside SQLite's key indexes: where the store looks rows up by something other than their key often
// enough that a scan of a large table would show.
const std::vector<QString>& indexStatements()
{
    static const std::vector<QString> statements{
        // A new task goes after the largest position of its list.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"tasks_list_position\" ON \"tasks\" (\"list_id\", "
                       "\"position\")"),
        // The live tasks of each list, counted and the first few read at every change of any task.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"tasks_live_list\" ON \"tasks\" (\"list_id\") "
                       "WHERE \"deleted_at\" IS NULL"),
        // The calendar's shown days of the main list, read again at every change of a task while it shows.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"tasks_live_list_day\" ON \"tasks\" (\"list_id\", "
                       "\"scheduled_date\") WHERE \"deleted_at\" IS NULL"),
        // The ongoing task, and the projects with done tasks, looked up at every change of any task;
        // few tasks are either.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"tasks_focused\" ON \"tasks\" (\"focused\") "
                       "WHERE \"focused\" = 1"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"tasks_project\" ON \"tasks\" (\"project_id\") "
                       "WHERE \"project_id\" IS NOT NULL"),
        // The Today references of a task, found at every change of it; few tasks are references.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"tasks_ref_task\" ON \"tasks\" (\"ref_task_id\") "
                       "WHERE \"ref_task_id\" IS NOT NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"tasks_ref_project_task\" ON \"tasks\" "
                       "(\"ref_project_task_id\") WHERE \"ref_project_task_id\" IS NOT NULL"),
    };
    return statements;
}

// What the rest of the system relies on: every table with every column once the store is open.
void completeSchema(sql::Connection& db)
{
    for (const sql::TableInfo* table : allTables()) {
        db.exec(table->createStatement());
        const QSet<QString> existing = existingColumns(db, table->name);
        for (const sql::ColumnSpec& column : table->columns) {
            if (!existing.contains(column.name))
                addColumn(db, *table, column);
        }
    }
    for (const QString& statement : indexStatements())
        db.exec(statement);
}

int userVersion(sql::Connection& db)
{
    return int(sql::integerOf(db.selectOne(QStringLiteral("PRAGMA user_version;"))->at(0)));
}

void setUserVersion(sql::Connection& db, int version)
{
    db.exec(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

} // namespace

void openSchema(sql::Connection& db)
{
    const int stored = userVersion(db);
    if (stored != schemaVersion) {
        // The whole creation or upgrade commits together with the new version, so a failure midway
        // leaves the file at its old version, ready to be upgraded again at the next open.
        db.transaction([&] {
            // Read again under the write lock: another window may have upgraded the file meanwhile.
            const int current = userVersion(db);
            if (current == schemaVersion)
                return;
            if (current < schemaVersion) {
                // A new file (version 0) runs no step: the completing pass creates every table whole.
                for (const Step& step : upgradeSteps()) {
                    if (current > 0 && current < step.version) {
                        for (const Action& action : step.actions)
                            runAction(db, action);
                    }
                }
                completeSchema(db);
            }
            setUserVersion(db, schemaVersion);
        });
    }
    // A file system without shared memory keeps its rollback journal; the store works on in that mode,
    // with SQLite's locking still keeping the windows apart, but slower, so the log says why.
    const QString mode = sql::textOf(db.selectOne(QStringLiteral("PRAGMA journal_mode=WAL"))->at(0));
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qWarning().noquote() << "store: write-ahead logging is not available here, the journal stays in mode"
                             << mode;
}

} // namespace tavrik::db
