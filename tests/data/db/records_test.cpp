/*
 * Checks the generated records, companions and table readers against a temporary store and the
 * expected schema. Tests write through the sql functions inside store.sync, then compare the
 * mapped record, the raw row or both, since a raw row shows NULLs and defaults directly. The
 * helpers task, list and project fill just the required fields, so the other fields start from
 * their defaults. Absent, empty and NULL are kept apart throughout, and several tests pin down
 * which write keeps, fills or clears a column.
 */
#include "row_count.h"
#include "expected_schema.h"
#include "temp_store.h"

#include "data/db/gen/tables.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

// Takes whole seconds only, so a time built here comes back from the store unchanged and whole
// records can be compared.
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

const QDateTime t0 = at(1'700'000'000);
const QDateTime t1 = at(1'700'000'100);

// Sets the six required columns of tasks and nothing more. The default list id l1 is also the id
// that the join test gives its list.
db::Task task(const QString& id, const QString& listId = QStringLiteral("l1"))
{
    return db::Task{.id = id,
                    .createdAt = t0,
                    .updatedAt = t0,
                    .listId = listId,
                    .title = QStringLiteral("Buy milk"),
                    .color = QStringLiteral("#3563e9")};
}

db::TaskList list(const QString& id)
{
    return db::TaskList{.id = id,
                        .createdAt = t0,
                        .updatedAt = t0,
                        .name = QStringLiteral("Home"),
                        .color = QStringLiteral("#1fa06b")};
}

// start_date has no default in projects, so startDate has to be given along with the name and the
// color.
db::Project project(const QString& id)
{
    return db::Project{.id = id,
                       .createdAt = t0,
                       .updatedAt = t0,
                       .name = QStringLiteral("Garden"),
                       .startDate = t0,
                       .color = QStringLiteral("#e39a17")};
}

// The field names listed by an insert check's message, in order.
QStringList failedFields(const sql::IntegrityError& error, const QString& message)
{
    QStringList fields;
    for (const QString& line : QString::fromUtf8(error.what()).split('\n')) {
        // The bullet and the space take two characters. In "• data: ..." the colon is at index 6,
        // so mid(2, 4) gives data. Lines that end in another message are passed over, so each kind
        // of failure can be checked on its own.
        if (line.startsWith(QStringLiteral("• ")) && line.endsWith(": " + message))
            fields << line.mid(2, line.indexOf(':') - 2);
    }
    return fields;
}

// Both texts must match the insert check's wording letter for letter, since failedFields compares
// the end of each line with them.
const QString requiredMessage = QStringLiteral("This value was required, but isn't present");
const QString notNullableMessage = QStringLiteral(
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");

// Returns the first row in key order as SQLite holds it, before a table's map turns it into a
// record. The table must have a row, and a table without an id column needs its key named by the
// caller.
sql::Row rawRow(sql::Connection& db, const QString& table, const QString& key = QStringLiteral("id"))
{
    return db.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"%2\"").arg(table, key)).at(0);
}

// Whether a record's copyWith takes the field; a template, so that a missing field is an answer.
#define CAN_CHANGE(Record, field)                                                                            \
    ([]<class C = Record::Changes>() {                                                                       \
        return requires(C c)                                                                                 \
        {                                                                                                    \
            c.field;                                                                                         \
        };                                                                                                   \
    }())
// Asks whether copyWith can be called without arguments on a const record. As R is a template
// parameter, a record without the method makes the answer false instead of stopping the build.
#define HAS_COPY_WITH(Record)                                                                                \
    ([]<class R = Record>() {                                                                                \
        return requires(const R r)                                                                           \
        {                                                                                                    \
            r.copyWith();                                                                                    \
        };                                                                                                   \
    }())

} // namespace

// Walks db::allTables and expectedSchema by one index, so both must list the tables in the same
// order. Each table gets two inserts: one without columns, which must fail and name the required
// fields in column order, and one with just those columns, which must succeed.
TEST(InsertCheck, EveryTableRequiresExactlyItsRequiredColumnsAndDefaultsTheRest)
{
    test::TempStore store;
    for (size_t i = 0; i < db::allTables().size(); ++i) {
        const sql::TableInfo& info = *db::allTables()[i];
        const test::ExpectedTable& expected = test::expectedSchema()[i];
        SCOPED_TRACE(expected.name.toStdString());

        QStringList required;
        sql::ColumnMap given;
        for (const test::ExpectedColumn& column : expected.columns) {
            if (column.required()) {
                required << test::fieldName(column.name);
                given.emplace_back(column.name, test::fixtureValue(column));
            }
        }
        try {
            store.sync([&](sql::Connection& db) {
                sql::insertColumns(db, info, {}, sql::InsertMode::Insert, QStringLiteral("Nothing()"));
            });
            // ADD_FAILURE records the failure and carries on, so the second insert and the
            // remaining tables are still checked.
            ADD_FAILURE() << "an insert without columns passed the check";
        } catch (const sql::IntegrityError& error) {
            EXPECT_EQ(failedFields(error, requiredMessage), required);
        }

        store.sync([&](sql::Connection& db) {
            sql::insertColumns(db, info, given, sql::InsertMode::Insert, {});
            const sql::Row row = rawRow(db, expected.name, info.primaryKey);
            for (const test::ExpectedColumn& column : expected.columns) {
                SCOPED_TRACE(column.name.toStdString());
                if (column.autoincrement) {
                    // The row is the first in its table, and AUTOINCREMENT numbering starts at 1.
                    EXPECT_EQ(row[column.name], sql::Value(qint64(1)));
                } else if (!column.required()) {
                    // Required columns are not compared, because given supplied their values. The
                    // others must hold what the schema text says.
                    EXPECT_EQ(row[column.name], column.defaultOrNull());
                }
            }
            // A count of one also shows that the refused insert left no row behind.
            EXPECT_EQ(test::rowCount(db, expected.name), 1);
        });
    }
}

TEST(InsertCheck, MessageNamesTheRecordAndEveryFailedFieldAndNothingIsWritten)
{
    test::TempStore store;
    // The companion starts complete and then loses data, which makes that slot absent. seq is
    // absent too, but the check does not report it because SQLite supplies the number.
    auto noData = db::PendingMutationsCompanion::insert(QStringLiteral("task"), QStringLiteral("t1"),
                                                        QStringLiteral("upsert"), {}, t0);
    noData.data.reset();
    try {
        store.sync([&](sql::Connection& db) {
            sql::insertColumns(db, db::PendingMutationsTable::info(), noData.toColumns(),
                               sql::InsertMode::Insert, noData.describe());
        });
        FAIL();
    } catch (const sql::IntegrityError& error) {
        const QString message = QString::fromUtf8(error.what());
        // Start and end are compared separately, which leaves the printed value of updatedAt out
        // of the check. The end allows exactly one bullet, so a second failed field would make the
        // test fail.
        EXPECT_TRUE(
            message.startsWith("Sorry, PendingMutationsCompanion(seq: Value.absent(), entity: Value(task), "
                               "entityId: Value(t1), op: Value(upsert), data: Value.absent(), updatedAt: "))
            << error.what();
        EXPECT_TRUE(message.endsWith(" cannot be used for that because: \n• data: " + requiredMessage + "\n"))
            << error.what();
    }

    // A record never given its creation time: missing on insert, NULL (refused) when it replaces a row.
    db::Tag tag{.id = QStringLiteral("g"), .updatedAt = t0, .name = QStringLiteral("home")};
    try {
        store.sync([&](sql::Connection& db) { sql::insert<db::TagsTable>(db, tag); });
        FAIL();
    } catch (const sql::IntegrityError& error) {
        // createdAt was never set, and an invalid time prints as nothing, hence the gap before the
        // comma.
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Sorry, Tag(id: g, createdAt: , updatedAt: "));
        EXPECT_EQ(failedFields(error, requiredMessage), QStringList{"createdAt"});
    }
    try {
        store.sync([&](sql::Connection& db) { sql::replace<db::TagsTable>(db, tag); });
        FAIL();
    } catch (const sql::IntegrityError& error) {
        EXPECT_EQ(failedFields(error, notNullableMessage), QStringList{"createdAt"});
    }

    // A slot that holds an invalid time still counts as present, so the update tries to write NULL
    // and is refused. An absent slot would have left the column alone.
    store.sync([&](sql::Connection& db) {
        sql::insert<db::ProjectsTable>(db, project("p"));
        EXPECT_THROW(
            sql::update<db::ProjectsTable>(db, db::ProjectsCompanion{.updatedAt = QDateTime()}, "1 = 1"),
            sql::IntegrityError);
        EXPECT_EQ(db::ProjectsTable::map(rawRow(db, "projects")), project("p"));
        // The sum is 0 only if both tables are empty, so none of the refused inserts above wrote a
        // row.
        EXPECT_EQ(test::rowCount(db, "pending_mutations") + test::rowCount(db, "tags"), 0);
    });
}

// A record built without a field stores what an insert without the column would.
TEST(Records, StartWithTheColumnDefaults)
{
    test::TempStore store;
    const db::Task written = task("t1");
    const db::Note note{.id = QStringLiteral("n1"),
                        .createdAt = t0,
                        .updatedAt = t0,
                        .title = QStringLiteral("Plan"),
                        .color = QStringLiteral("#7c5cf0")};
    store.sync([&](sql::Connection& db) {
        sql::insert<db::TasksTable>(db, written);
        sql::insert<db::NotesTable>(db, note);
        sql::insert<db::ProjectsTable>(db, project("p1"));
        EXPECT_EQ(sql::selectById<db::TasksTable>(db, "t1"), written);
        EXPECT_EQ(sql::selectById<db::NotesTable>(db, "n1"), note);
        EXPECT_EQ(sql::selectById<db::ProjectsTable>(db, "p1"), project("p1"));

        // The round trip alone could pass with wrong initial values, since insert writes what the
        // record holds. Comparing the raw row with the schema's defaults ties the two together.
        const sql::Row row = rawRow(db, "tasks");
        for (const test::ExpectedColumn& column : test::expectedTable("tasks").columns) {
            if (!column.required()) {
                EXPECT_EQ(row[column.name], column.defaultOrNull()) << column.name.toStdString();
            }
        }
    });
    EXPECT_EQ(written.type, "text");
    EXPECT_EQ(written.recurrence, "none");
    EXPECT_EQ(written.tagIds, "[]");
    EXPECT_EQ(note.kind, "note");
    EXPECT_EQ(note.attendees, "[]");
    EXPECT_EQ(project("p").status, "ongoing");
    // No row is involved here: a record built with no fields at all must already hold the column's
    // default.
    EXPECT_EQ(db::MediaItem{}.transcriptionStatus, "none");
    EXPECT_EQ(db::ArchiveEntry{}.space, "work");
}

TEST(Records, DateTimesAreStoredAsWholeSecondsAndReadBackAsLocalTime)
{
    test::TempStore store;
    // 01:30:15.999 at five hours ahead of UTC is 20:30:15 UTC on the day before. The 999
    // milliseconds would show if the store rounded up to second 16 instead of cutting back to 15.
    const QDateTime written(QDate(2026, 3, 29), QTime(1, 30, 15, 999), QTimeZone(5 * 3600));
    db::Tag tag{.id = "g", .createdAt = written, .updatedAt = t0, .name = "home"};
    const db::Tag read = store.sync([&](sql::Connection& db) {
        sql::insert<db::TagsTable>(db, tag);
        EXPECT_EQ(rawRow(db, "tags")["created_at"], sql::Value(written.toSecsSinceEpoch()));
        return *sql::selectById<db::TagsTable>(db, "g");
    });
    // QDateTime compares the instant, so the time with a fixed offset equals the local one once
    // the milliseconds are gone. That is why the time spec needs a check of its own.
    EXPECT_EQ(read.createdAt, written.addMSecs(-999));
    EXPECT_EQ(read.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_NE(read, tag) << "the milliseconds are gone";
    tag.createdAt = written.addMSecs(-999);
    EXPECT_EQ(read, tag);
    // Equal records must hash alike, even though one createdAt has a fixed offset and the other is
    // in local time.
    EXPECT_EQ(qHash(read), qHash(tag));
}

TEST(Records, NullableBooleansReadNullAsEmptyWhichEqualsNeitherTrueNorFalse)
{
    test::TempStore store;
    const auto focused = store.sync([](sql::Connection& db) {
        // The first pair fixes the element type and the other two convert to it. Plain SQL brings
        // NULL, 0 and 1 into the column without passing through a record.
        for (const auto& [id, value] : {std::pair{"a", sql::Value()}, {"b", qint64(0)}, {"c", qint64(1)}})
            db.execute("INSERT INTO tasks (id, created_at, updated_at, list_id, title, color, focused) "
                       "VALUES (?, 0, 0, 'l', 't', '#000000', ?)",
                       {QString::fromLatin1(id), value});
        std::vector<std::optional<bool>> values;
        for (const db::Task& t : sql::select<db::TasksTable>(db, "ORDER BY id"))
            values.push_back(t.focused);
        return values;
    });
    EXPECT_EQ(focused, (std::vector<std::optional<bool>>{std::nullopt, false, true}));

    // projectMain is unset in one list and false in the other, and both equality and hash must
    // take that into account.
    db::TaskList unset = list("l");
    db::TaskList notMain = list("l");
    notMain.projectMain = false;
    EXPECT_NE(unset, notMain);
    EXPECT_NE(qHash(unset), qHash(notMain));
    EXPECT_NE(task("t"), task("t").copyWith({.focused = false}));
}

TEST(Records, NullableTextsAndTimesKeepNullApartFromEmptyThroughTheStoreAndCopies)
{
    test::TempStore store;
    const auto read = store.sync([](sql::Connection& db) {
        for (const auto& [id, value] :
             {std::pair{"a", sql::Value()}, {"b", QString()}, {"c", QStringLiteral("x")}})
            db.execute("INSERT INTO tasks (id, created_at, updated_at, list_id, title, color, description) "
                       "VALUES (?, 0, 0, 'l', 't', '#000000', ?)",
                       {QString::fromLatin1(id), value});
        // Writes the empty text as a literal, so row b holds '' however a null QString is bound as
        // a parameter above.
        db.execute("UPDATE tasks SET description = '' WHERE id = 'b'");
        return sql::select<db::TasksTable>(db, "ORDER BY id");
    });
    // This check and the one on read[1] are ASSERTs because the lines after them index the vector
    // and dereference the optional.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_FALSE(read[0].description.has_value());
    ASSERT_TRUE(read[1].description.has_value()) << "an empty text is not NULL";
    EXPECT_EQ(*read[1].description, QString());
    EXPECT_EQ(read[2].description, QStringLiteral("x"));
    // Giving a null QString makes the description present but empty. Going back to NULL takes
    // db::cleared, as the last comparison of this group shows.
    EXPECT_NE(read[0], read[0].copyWith({.description = QString()}));
    EXPECT_NE(qHash(read[0]), qHash(read[0].copyWith({.description = QString()})));
    EXPECT_EQ(read[1].description, read[0].copyWith({.description = QString()}).description)
        << "a null text given is an empty one";
    EXPECT_EQ(read[0].description, read[1].copyWith({.description = db::cleared<QString>()}).description);

    db::Task timed = task("t");
    EXPECT_FALSE(timed.reminderAt);
    // A plain std::optional would count as set after any QDateTime was assigned. reminderAt stays
    // unset for an invalid one, yet still converts to std::optional.
    timed.reminderAt = QDateTime();
    EXPECT_FALSE(timed.reminderAt) << "an invalid time is no time";
    timed.reminderAt = t1;
    const std::optional<QDateTime> asOptional = timed.reminderAt;
    EXPECT_EQ(asOptional, t1);
    const db::Task stored = store.sync([&](sql::Connection& db) {
        sql::insert<db::TasksTable>(db, timed);
        return *sql::selectById<db::TasksTable>(db, "t");
    });
    EXPECT_EQ(stored.reminderAt, t1);
    EXPECT_FALSE(stored.doneAt);
}

TEST(Records, CopyWithChangesOnlyItsOwnFields)
{
    // These checks run when the file is compiled. They pin down which fields each Changes type
    // takes, so adding or dropping one by accident breaks the build.
    static_assert(CAN_CHANGE(db::Task, title) && CAN_CHANGE(db::Task, deletedAt) &&
                  CAN_CHANGE(db::Task, focused));
    static_assert(!CAN_CHANGE(db::Task, type) && !CAN_CHANGE(db::Task, source) &&
                  !CAN_CHANGE(db::Task, projectId) && !CAN_CHANGE(db::Task, originTaskId) &&
                  !CAN_CHANGE(db::Task, refTaskId) && !CAN_CHANGE(db::Task, refProjectTaskId) &&
                  !CAN_CHANGE(db::Task, refProjectId) && !CAN_CHANGE(db::Task, id) &&
                  !CAN_CHANGE(db::Task, createdAt));
    // A task list has no deletedAt among its changes, unlike a task. The Companions test marks one
    // as deleted through TaskListsCompanion instead.
    static_assert(CAN_CHANGE(db::TaskList, projectMain) && !CAN_CHANGE(db::TaskList, position) &&
                  !CAN_CHANGE(db::TaskList, isMain) && !CAN_CHANGE(db::TaskList, sharedRole) &&
                  !CAN_CHANGE(db::TaskList, ownerName) && !CAN_CHANGE(db::TaskList, deletedAt));
    static_assert(CAN_CHANGE(db::Tag, name) && !CAN_CHANGE(db::Tag, deletedAt));
    static_assert(CAN_CHANGE(db::SubTask, done) && !CAN_CHANGE(db::SubTask, title) &&
                  !CAN_CHANGE(db::SubTask, position) && !CAN_CHANGE(db::SubTask, taskId));
    static_assert(CAN_CHANGE(db::TaskComment, deletedAt) && !CAN_CHANGE(db::TaskComment, body));
    static_assert(CAN_CHANGE(db::Note, kind) && !CAN_CHANGE(db::Note, isVoice));
    static_assert(CAN_CHANGE(db::Attachment, deletedAt) && !CAN_CHANGE(db::Attachment, url));
    static_assert(CAN_CHANGE(db::Project, pausedUntil) && !CAN_CHANGE(db::Project, description) &&
                  !CAN_CHANGE(db::Project, startDate) && !CAN_CHANGE(db::Project, deadline) &&
                  !CAN_CHANGE(db::Project, color) && !CAN_CHANGE(db::Project, sharedRole));
    static_assert(CAN_CHANGE(db::ProjectTask, assigneeIds) && !CAN_CHANGE(db::ProjectTask, projectId) &&
                  !CAN_CHANGE(db::ProjectTask, position));
    // A changed version of one of these five is made by assigning to a copy's fields, as the
    // Writes test does with MediaItem.
    static_assert(!HAS_COPY_WITH(db::MediaItem) && !HAS_COPY_WITH(db::ArchiveEntry) &&
                  !HAS_COPY_WITH(db::ProjectUpdate) && !HAS_COPY_WITH(db::PendingMutation) &&
                  !HAS_COPY_WITH(db::KeyValue));

    // Each field that is cleared below is set first, so a clear that did nothing would show up.
    db::Task full = task("t");
    full.doneAt = full.scheduledDate = full.carriedSince = full.reminderAt = t1;
    full.focused = true;
    EXPECT_EQ(full.copyWith(), full);
    // A field left out of the changes keeps its value, while db::cleared empties it. title stands
    // for the fields that were not named.
    const db::Task cleared = full.copyWith({.updatedAt = t1,
                                            .doneAt = db::cleared<QDateTime>(),
                                            .scheduledDate = db::cleared<QDateTime>(),
                                            .focused = db::cleared<bool>(),
                                            .carriedSince = db::cleared<QDateTime>(),
                                            .reminderAt = db::cleared<QDateTime>()});
    EXPECT_EQ(cleared.updatedAt, t1);
    EXPECT_EQ(cleared.title, full.title);

    db::TaskList linked = list("l");
    linked.projectId = QStringLiteral("p");
    linked.projectMain = true;
    db::Project paused = project("p");
    paused.status = QStringLiteral("paused");
    paused.pausedUntil = t1;
    const db::Note note{
        .id = "n", .createdAt = t0, .updatedAt = t0, .deletedAt = t1, .title = "x", .color = "#000000"};

    test::TempStore store;
    store.sync([&](sql::Connection& db) {
        sql::insert<db::TasksTable>(db, full);
        sql::insert<db::TaskListsTable>(db, linked);
        sql::insert<db::ProjectsTable>(db, paused);
        sql::insert<db::NotesTable>(db, note);
        // replace reports whether it found a row with the record's id, so the task with the id
        // missing must give false.
        EXPECT_TRUE(sql::replace<db::TasksTable>(db, cleared));
        EXPECT_TRUE(sql::replace<db::TaskListsTable>(
            db, linked.copyWith({.projectId = db::cleared<QString>(), .projectMain = db::cleared<bool>()})));
        EXPECT_TRUE(
            sql::replace<db::ProjectsTable>(db, paused.copyWith({.pausedUntil = db::cleared<QDateTime>()})));
        EXPECT_TRUE(sql::replace<db::NotesTable>(db, note.copyWith({.deletedAt = db::cleared<QDateTime>()})));
        EXPECT_FALSE(sql::replace<db::TasksTable>(db, task("missing")));

        // Empty fields must reach SQLite as NULL here. That sets replace apart from
        // insertOrUpdate, which keeps the stored value of an empty field.
        const sql::Row row = rawRow(db, "tasks");
        for (const char* column : {"done_at", "scheduled_date", "focused", "carried_since", "reminder_at"})
            EXPECT_TRUE(sql::isNull(row[column])) << column;
        EXPECT_EQ(sql::selectById<db::TasksTable>(db, "t"), cleared);
        EXPECT_TRUE(sql::isNull(rawRow(db, "task_lists")["project_id"]));
        EXPECT_TRUE(sql::isNull(rawRow(db, "task_lists")["project_main"]));
        EXPECT_TRUE(sql::isNull(rawRow(db, "projects")["paused_until"]));
        EXPECT_EQ(sql::selectById<db::NotesTable>(db, "n")->deletedAt, std::nullopt);
    });
}

TEST(Companions, WriteExactlyTheirPresentSlotsOnTheRowsTheConditionMatches)
{
    test::TempStore store;
    store.sync([&](sql::Connection& db) {
        // Tasks a and b belong to l1 and c to l2, so an update on l1 must report 2 and leave c as
        // it was. The done flag of a shows that a field outside the companion survives.
        sql::insert<db::TasksTable>(db, task("a", "l1").copyWith({.done = true}));
        sql::insert<db::TasksTable>(db, task("b", "l1"));
        sql::insert<db::TasksTable>(db, task("c", "l2"));
        sql::insert<db::TaskListsTable>(db, list("l1"));
        sql::insert<db::ProjectsTable>(db, project("p").copyWith({.deletedAt = t0}));
        sql::insert<db::SubTasksTable>(
            db, db::SubTask{.id = "s1", .createdAt = t0, .updatedAt = t0, .taskId = "a", .title = "x"});
        sql::insert<db::SubTasksTable>(
            db,
            db::SubTask{
                .id = "s2", .createdAt = t0, .updatedAt = t0, .deletedAt = t0, .taskId = "a", .title = "y"});

        // With no slot present there is nothing to set, so the result is 0 although the condition
        // matches all three tasks.
        EXPECT_EQ(sql::update<db::TasksTable>(db, db::TasksCompanion{}, "1 = 1"), 0);
        EXPECT_EQ(sql::update<db::TasksTable>(db, db::TasksCompanion{.deletedAt = t1}, "list_id = ?", {"l1"}),
                  2);
        const auto tasks = sql::select<db::TasksTable>(db, "ORDER BY id");
        // updatedAt is still t0 in the expected records: update sets no time on its own, and a
        // caller who wants it changed has to fill that slot.
        EXPECT_EQ(tasks[0], task("a").copyWith({.deletedAt = t1, .done = true}));
        EXPECT_EQ(tasks[1], task("b").copyWith({.deletedAt = t1}));
        EXPECT_EQ(tasks[2], task("c", "l2"));

        EXPECT_EQ(
            sql::update<db::TaskListsTable>(db, db::TaskListsCompanion{.updatedAt = t1}, "id = ?", {"l1"}),
            1);
        EXPECT_EQ(sql::selectById<db::TaskListsTable>(db, "l1"), list("l1").copyWith({.updatedAt = t1}));
        sql::update<db::TaskListsTable>(db, db::TaskListsCompanion{.updatedAt = t0, .deletedAt = t0},
                                        "id = ?", {"l1"});
        // Both slots were given t0, so the two stored integers must be equal.
        const sql::Row deletedList = rawRow(db, "task_lists");
        EXPECT_EQ(deletedList["updated_at"], deletedList["deleted_at"]);

        // s1 is live and s2 was deleted at t0. The condition limits the update to s1, so the
        // result is 1 and the earlier deletion time of s2 is not overwritten with t1.
        const QString live = QStringLiteral("task_id = ? AND deleted_at IS NULL");
        EXPECT_EQ(sql::update<db::SubTasksTable>(db, db::SubTasksCompanion{.deletedAt = t1}, live, {"a"}), 1);
        EXPECT_EQ(sql::selectById<db::SubTasksTable>(db, "s2")->deletedAt, t0);

        // Touching a project works on a deleted row too and changes nothing else; no row, nothing.
        EXPECT_EQ(sql::update<db::ProjectsTable>(db, db::ProjectsCompanion{.updatedAt = t1}, "id = ?", {"p"}),
                  1);
        EXPECT_EQ(sql::selectById<db::ProjectsTable>(db, "p"),
                  project("p").copyWith({.updatedAt = t1, .deletedAt = t0}));
        EXPECT_EQ(sql::update<db::ProjectsTable>(db, db::ProjectsCompanion{.updatedAt = t1}, "id = ?", {"x"}),
                  0);
    });
}

TEST(Writes, InsertOrUpdateKeepsStoredValuesOfEmptyFieldsWhileInsertOrReplaceClearsThem)
{
    test::TempStore store;
    const db::MediaItem stored{
        .id = "m", .createdAt = t0, .updatedAt = t0, .url = "https://x/a.m4a", .kind = "audio"};
    db::MediaItem update = stored;
    // An empty url against a stored one is the case in which the two write modes part: one keeps
    // the old address, the other drops it.
    update.url.reset();
    update.updatedAt = t1;
    update.transcript = "hello";
    store.sync([&](sql::Connection& db) {
        sql::insert<db::MediaItemsTable>(db, stored);
        // The empty url is treated as not given, so the stored one stays, while updatedAt and
        // transcript take their new values.
        sql::insertOrUpdate<db::MediaItemsTable>(db, update);
        db::MediaItem expected = update;
        expected.url = stored.url;
        EXPECT_EQ(sql::select<db::MediaItemsTable>(db), std::vector{expected});

        // The record now decides the whole row, so url ends up empty. Comparing with a vector of
        // one element also shows that no second row was added.
        sql::insertOrReplace<db::MediaItemsTable>(db, update);
        EXPECT_EQ(sql::select<db::MediaItemsTable>(db), std::vector{update});
    });
}

// The numbering relies on AUTOINCREMENT, with which SQLite remembers the highest number it has
// given out. After 1, 2 and a full delete the next number is 3; a plain INTEGER PRIMARY KEY would
// start again at 1 in the emptied table.
TEST(Writes, QueueNumbersAreNeverGivenTwice)
{
    test::TempStore store;
    auto append = [](sql::Connection& db) {
        const auto row = db::PendingMutationsCompanion::insert("task", "t", "upsert", "{}", t0);
        sql::insertColumns(db, db::PendingMutationsTable::info(), row.toColumns(), sql::InsertMode::Insert,
                           row.describe());
        // SQLite keeps this number per connection and for the latest insert, so it is read in the
        // same call, right after the insert.
        return db.lastInsertRowId();
    };
    EXPECT_EQ(store.sync(append), 1);
    EXPECT_EQ(store.sync(append), 2);
    store.sync([](sql::Connection& db) { db.execute("DELETE FROM pending_mutations"); });
    EXPECT_EQ(store.sync(append), 3);
    EXPECT_EQ(store.sync([](sql::Connection& db) { return sql::select<db::PendingMutationsTable>(db); }),
              (std::vector{db::PendingMutation{3, "task", "t", "upsert", "{}", t0}}));
}

TEST(Reading, MapReadsColumnsBehindAPrefixAndRefusesNullInNotNullColumns)
{
    test::TempStore store;
    store.sync([&](sql::Connection& db) {
        sql::insert<db::TasksTable>(db, task("t"));
        sql::insert<db::TaskListsTable>(db, list("l1"));
        QStringList columns;
        for (const auto& [alias, info] :
             {std::pair{"t", &db::TasksTable::info()}, {"l", &db::TaskListsTable::info()}}) {
            // For t and title this gives t."title" AS "t.title". Both tables have id, created_at
            // and other names in common, so without the prefix the columns of the two records
            // could not be told apart.
            for (const sql::ColumnSpec& column : info->columns)
                columns << QStringLiteral("%1.\"%2\" AS \"%1.%2\"").arg(alias, column.name);
        }
        // The task's default list id is l1, the id of the list inserted above, so the join yields
        // a row to dereference.
        const sql::Row joined = *db.selectOne("SELECT " + columns.join(", ") +
                                              " FROM tasks t JOIN task_lists l ON l.id = t.list_id");
        EXPECT_EQ(db::TasksTable::map(joined, "t"), task("t"));
        EXPECT_EQ(db::TaskListsTable::map(joined, "l"), list("l1"));
        EXPECT_THROW(db::TasksTable::map(joined), sql::Error) << "without the prefix no column matches";

        QStringList withNullColor;
        // The schema refuses a NULL color on insert, so the NULL is put into the SELECT instead,
        // under the column's own name. The stored row stays valid and only the reading is tested.
        for (const sql::ColumnSpec& column : db::TasksTable::info().columns)
            withNullColor << (column.name == "color" ? QStringLiteral("NULL AS color") : column.name);
        try {
            db::TasksTable::readAll(db, "SELECT " + withNullColor.join(", ") + " FROM tasks", {});
            ADD_FAILURE() << "a NULL in a NOT NULL column was read";
        } catch (const sql::Error& error) {
            // The message has to name both table and column, since the same column name occurs in
            // several tables.
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains("tasks.color")) << error.what();
        }
    });
}
