/*
 * Turns a compact text list of tables and columns into the schema that tests compare with, and
 * builds database files of older versions from it. parseColumn reads one entry, and expectedSchema
 * assembles the tables once and keeps them. fixtureLayout works backwards: it takes the finished
 * schema and leaves out what upgradeSteps brings after the wanted version. writeFixture then
 * creates those tables with one row each. A column added to the compact text therefore also needs
 * an upgrade step, unless old files are meant to have it too.
 */
#include "expected_schema.h"

#include <QRegularExpression>

#include <stdexcept>

namespace tavrik::test {
namespace {

// Opens the column text of twelve tables. It ends in a comma and a space because each table's own
// columns are appended straight to it and expectedSchema splits on that pair, which a default must
// therefore not contain.
const QString synced = QStringLiteral("id T!, created_at I!, updated_at I!, deleted_at I, ");

// One column per entry: name, T (text), I (integer) or B (boolean integer with its check), "!" for NOT
// NULL, and "=" with the SQL default.
const std::vector<std::pair<QString, QString>>& compactSchema()
{
    static const std::vector<std::pair<QString, QString>> tables{
        {"attachments", synced +
                            "task_id T, note_id T, kind T!, media_id T, url T!='', title T!='', size I!=0, "
                            "position I!=0"},
        {"sub_tasks", synced + "task_id T!, title T!, done B!=0, position I!=0"},
        {"task_comments", synced + "task_id T!, body T!, author_name T!=''"},
        {"task_lists", synced +
                           "name T!, color T!, is_main B!=0, position I!=0, archived B!=0, project_id T, "
                           "project_main B, shared_role T, owner_name T, space T!='work'"},
        {"tags", synced + "name T!"},
        {"tasks", synced +
                      "list_id T!, title T!, type T!='text', transcript T!='', done B!=0, done_at I, "
                      "scheduled_date I, is_recurring B!=0, recurrence T!='none', origin_task_id T, "
                      "project_id T, media_id T, position I!=0, color T!, tag_ids T!='[]', priority I!=0, "
                      "focused B, source T, assignee T, assignees T, description T, carried_since I, "
                      "ref_task_id T, ref_project_task_id T, ref_project_id T, recur_weekday I, "
                      "reminder_at I, reminder_time T"},
        {"notes", synced + "title T!, body T!='', is_voice B!=0, media_id T, reminder_at I, color T!, "
                           "archived B!=0, pinned B!=0, project_id T, space T!='work', kind T!='note', "
                           "meeting_at I, duration_s I, attendees T!='[]'"},
        {"archive_entries", synced + "date I!, title T!, task_type T!='text', list_name T!='', project_id T, "
                                     "source_task_id T, space T!='work'"},
        {"projects", synced + "name T!, description T!='', start_date I!, deadline I, status T!='ongoing', "
                              "paused_until I, color T!, pinned B, position I, shared_role T, owner_name T, "
                              "space T!='work', task_statuses T"},
        {"project_tasks", synced +
                              "project_id T!, title T!, done_date I, position I!=0, status T, priority I, "
                              "description T, assignee_ids T, assignees T"},
        {"project_updates", synced + "project_id T!, body T!, media_id T, author_name T"},
        {"media_items", synced + "url T, kind T!, duration_ms I, transcription_status T!='none', "
                                 "transcript T!='', name T!=''"},
        {"pending_mutations", "seq I!, entity T!, entity_id T!, op T!, data T!, updated_at I!"},
        {"key_values", "key T!, value T!"},
    };
    return tables;
}

// Reads one entry such as "is_main B!=0": the name is is_main, B gives INTEGER with boolean set,
// "!" gives notNull, and the text after "=" is the default "0". A slip in the schema text throws
// here instead of losing a column unnoticed.
ExpectedColumn parseColumn(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\w+) ([TIB])(!?)(?:=(.+))?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        throw std::logic_error(("bad expected column: " + text).toStdString());
    ExpectedColumn column;
    column.name = match.captured(1);
    column.type = match.captured(2) == "T" ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
    column.boolean = match.captured(2) == "B";
    column.notNull = !match.captured(3).isEmpty();
    // Without "=" the group takes no part in the match and defaultValue stays unset, which is not
    // the same as the default ''.
    if (match.hasCaptured(4))
        column.defaultValue = match.captured(4);
    return column;
}

} // namespace

sql::Value ExpectedColumn::defaultOrNull() const
{
    if (!defaultValue)
        return {};
    // A text default is a quoted SQL literal. The outer quotes go and a doubled quote becomes one,
    // so 'work' gives work and '' gives an empty text. An unquoted default is read as a whole
    // number.
    if (defaultValue->startsWith('\''))
        return defaultValue->mid(1, defaultValue->size() - 2).replace("''", "'");
    return defaultValue->toLongLong();
}

QString ExpectedColumn::definition() const
{
    QString sql = QStringLiteral("\"%1\" %2").arg(name, type);
    // SQLite takes AUTOINCREMENT only as part of the column's own PRIMARY KEY, so the definition
    // ends here.
    if (autoincrement)
        return sql + " NOT NULL PRIMARY KEY AUTOINCREMENT";
    sql += notNull ? " NOT NULL" : " NULL";
    if (defaultValue)
        sql += " DEFAULT " + *defaultValue;
    if (boolean)
        sql += QStringLiteral(" CHECK (\"%1\" IN (0, 1))").arg(name);
    return sql;
}

// Drops each underscore and capitalises the character after it: created_at gives createdAt and
// duration_s gives durationS.
QString fieldName(const QString& column)
{
    QString field;
    bool upper = false;
    for (const QChar c : column) {
        if (c == '_') {
            upper = true;
            continue;
        }
        field += upper ? c.toUpper() : c;
        upper = false;
    }
    return field;
}

// The pointer leads into this table's own vector and holds as long as that vector is unchanged. An
// unknown name gives null.
const ExpectedColumn* ExpectedTable::column(const QString& columnName) const
{
    for (const ExpectedColumn& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

// Builds the statement from the given columns instead of the table's own, which is how a fixture
// gets fewer columns than the current schema. The key column must be among them, because the
// PRIMARY KEY clause names it.
QString ExpectedTable::createStatement(const std::vector<ExpectedColumn>& subset) const
{
    QStringList definitions;
    for (const ExpectedColumn& c : subset)
        definitions << c.definition();
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2").arg(name, definitions.join(", "));
    // pending_mutations already carries its key in the definition of seq, and SQLite refuses a
    // second PRIMARY KEY.
    if (name != "pending_mutations")
        sql += QStringLiteral(", PRIMARY KEY (\"%1\")").arg(name == "key_values" ? "key" : "id");
    return sql + ");";
}

const std::vector<ExpectedTable>& expectedSchema()
{
    static const std::vector<ExpectedTable> schema = [] {
        std::vector<ExpectedTable> tables;
        for (const auto& [name, text] : compactSchema()) {
            ExpectedTable table{name, {}};
            for (const QString& part : text.split(", "))
                table.columns.push_back(parseColumn(part));
            // The key column has to stand first in each table's text, as id, seq and key do.
            table.columns.front().primaryKey = true;
            // This makes seq count as not required, so fixture inserts leave it out and SQLite
            // numbers the row.
            if (name == "pending_mutations")
                table.columns.front().autoincrement = true;
            tables.push_back(std::move(table));
        }
        return tables;
    }();
    return schema;
}

const ExpectedTable& expectedTable(const QString& name)
{
    for (const ExpectedTable& table : expectedSchema()) {
        if (table.name == name)
            return table;
    }
    throw std::logic_error(("no expected table " + name).toStdString());
}

// The entries are not sorted by version: 7, 6, 5 and 3 follow 24. fixtureLayout compares version
// numbers and does not depend on the order. The third value sets forgetsSyncSeq, and step 22 has
// no schema actions besides it.
const std::vector<UpgradeStep>& upgradeSteps()
{
    auto add = [](const char* table, const char* column) { return UpgradeAction{table, column}; };
    auto create = [](const char* table) { return UpgradeAction{table, {}}; };
    static const std::vector<UpgradeStep> steps{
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
        {22, {}, true},
        {23,
         {add("notes", "kind"), add("notes", "meeting_at"), add("notes", "duration_s"),
          add("notes", "attendees")},
         true},
        {24, {add("projects", "paused_until")}, true},
        {7, {add("task_lists", "archived"), add("notes", "archived")}},
        {6, {add("project_updates", "media_id")}},
        {5, {add("tasks", "recur_weekday"), add("tasks", "reminder_at"), add("tasks", "reminder_time")}},
        {3, {create("media_items"), add("tasks", "media_id"), add("notes", "media_id")}},
    };
    return steps;
}

// tasks_focused needs a column from step 10 and the two tasks_ref indexes need columns from step
// 21, so these statements cannot run against every older layout.
const std::vector<std::pair<QString, QString>>& expectedIndexes()
{
    static const std::vector<std::pair<QString, QString>> indexes{
        {"tasks_focused", R"(CREATE INDEX "tasks_focused" ON "tasks" ("focused") WHERE "focused" = 1)"},
        {"tasks_list_position", R"(CREATE INDEX "tasks_list_position" ON "tasks" ("list_id", "position"))"},
        {"tasks_live_list",
         R"(CREATE INDEX "tasks_live_list" ON "tasks" ("list_id") WHERE "deleted_at" IS NULL)"},
        {"tasks_live_list_day",
         R"(CREATE INDEX "tasks_live_list_day" ON "tasks" ("list_id", "scheduled_date") )"
         R"(WHERE "deleted_at" IS NULL)"},
        {"tasks_project",
         R"(CREATE INDEX "tasks_project" ON "tasks" ("project_id") WHERE "project_id" IS NOT NULL)"},
        {"tasks_ref_project_task", R"(CREATE INDEX "tasks_ref_project_task" ON "tasks" )"
                                   R"(("ref_project_task_id") WHERE "ref_project_task_id" IS NOT NULL)"},
        {"tasks_ref_task",
         R"(CREATE INDEX "tasks_ref_task" ON "tasks" ("ref_task_id") WHERE "ref_task_id" IS NOT NULL)"},
    };
    return indexes;
}

// For version 1 the seven tables that later steps create are left out and seven remain. From
// version 24 on no step is newer, so the whole schema comes back.
std::vector<std::pair<QString, QStringList>> fixtureLayout(int version)
{
    std::vector<std::pair<QString, QStringList>> layout;
    for (const ExpectedTable& table : expectedSchema()) {
        bool createdLater = false;
        QStringList addedLater;
        for (const UpgradeStep& step : upgradeSteps()) {
            if (step.version <= version)
                continue;
            for (const UpgradeAction& action : step.actions) {
                if (action.table != table.name)
                    continue;
                if (action.column.isEmpty())
                    createdLater = true;
                else
                    addedLater << action.column;
            }
        }
        // A table can be both created and extended by newer steps, as projects is for version 1;
        // then it is left out whole.
        if (createdLater)
            continue;
        QStringList columns;
        // Walking the schema's columns keeps their order there. A column that no step names counts
        // as present from the first version.
        for (const ExpectedColumn& column : table.columns) {
            if (!addedLater.contains(column.name))
                columns << column.name;
        }
        layout.emplace_back(table.name, columns);
    }
    return layout;
}

// Integers get a number of seconds that also works as a time, texts get the column name, as in
// "fixture title". The number would break the check of a boolean column, but each NOT NULL boolean
// in the schema has a default, so none is required.
sql::Value fixtureValue(const ExpectedColumn& column)
{
    if (column.type == "INTEGER")
        return qint64(1'700'000'000);
    return QStringLiteral("fixture %1").arg(column.name);
}

// A table that the version does not have yet matches nothing, and the call returns without a
// table, a row or an error.
void createFixtureTable(sql::Connection& db, const QString& tableName, int version)
{
    for (const auto& [name, columnNames] : fixtureLayout(version)) {
        if (name != tableName)
            continue;
        const ExpectedTable& table = expectedTable(name);
        std::vector<ExpectedColumn> columns;
        for (const QString& columnName : columnNames)
            columns.push_back(*table.column(columnName));
        db.exec(table.createStatement(columns));

        QStringList names;
        QStringList marks;
        std::vector<sql::Value> values;
        for (const ExpectedColumn& column : columns) {
            // Defaults, NULLs and the seq number are left to SQLite. Each table has at least one
            // required column, so the INSERT never has an empty column list.
            if (!column.required())
                continue;
            names << QStringLiteral("\"%1\"").arg(column.name);
            marks << QStringLiteral("?");
            values.push_back(column.name == "key" ? sql::Value(QStringLiteral("sync_seq"))
                                                  : fixtureValue(column));
        }
        db.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                       .arg(name, names.join(", "), marks.join(", ")),
                   values);
    }
}

void writeFixture(const QString& path, int version)
{
    auto db = sql::Connection::open(path);
    db->selectOne(QStringLiteral("PRAGMA journal_mode=WAL"));
    db->transaction([&] {
        for (const auto& [name, columns] : fixtureLayout(version))
            createFixtureTable(*db, name, version);
        if (version >= currentVersion) {
            for (const auto& [name, statement] : expectedIndexes())
                db->exec(statement);
        }
        db->exec(QStringLiteral("PRAGMA user_version = %1;").arg(version));
    });
}

} // namespace tavrik::test
