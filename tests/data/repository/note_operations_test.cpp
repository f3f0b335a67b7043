/*
 * Exercises creating, changing, deleting, restoring and listing notes through the repository,
 * checking both the stored rows and the mutations queued for them. putNote places rows straight in
 * the store without queueing anything, so a mutation found afterwards comes from the repository
 * call under test. The fixture's clock, store and queue are shared by all steps of a test, which
 * is why some tests clear the queue or move the clock between writes.
 */
#include "items_fixture.h"

using namespace tavrik;
using test::ItemsTest;

namespace {

class NoteOperationsTest : public ItemsTest {
protected:
    // The 250 ms fraction separates times kept in full, such as createdAt on a returned note, from
    // times compared through seconds(), such as updatedAt on a mutation. On a whole second the two
    // would be equal.
    NoteOperationsTest() { clock.set(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0, 250), Qt::UTC)); }

    // The title doubles as the id, so titles must differ within a test, and the list tests can
    // name rows by title. A larger ageMinutes means an older note: 50 at a clock of 09:00 gives
    // 08:10. Only the kind "meeting" gets a meetingAt, taken from the same age.
    db::Note putNote(const QString& title, const QString& space, const QString& kind, int ageMinutes,
                     std::optional<QString> projectId = {}, bool archived = false, bool pinned = false)
    {
        const QDateTime at = seconds(clock.now().addSecs(-60 * ageMinutes));
        const db::Note note{.id = title,
                            .createdAt = at,
                            .updatedAt = at,
                            .title = title,
                            .color = QStringLiteral("#3563e9"),
                            .archived = archived,
                            .pinned = pinned,
                            .projectId = std::move(projectId),
                            .space = space,
                            .kind = kind,
                            .meetingAt = kind == QLatin1String("meeting") ? std::optional(at) : std::nullopt,
                            .attendees = QStringLiteral("[]")};
        put<db::NotesTable>(note);
        return note;
    }
};

TEST_F(NoteOperationsTest, CreatedNoteIsStoredAndQueuedWithTheFullPayload)
{
    const db::Note note = wait(repository.createNote(QStringLiteral("Groceries")));

    EXPECT_EQ(stored<db::NotesTable>(note.id)->title, QStringLiteral("Groceries"));
    EXPECT_EQ(note.createdAt, clock.now());
    EXPECT_FALSE(note.meetingAt);
    const db::PendingMutation m = onlyMutation();
    EXPECT_EQ(m.entity, QStringLiteral("note"));
    EXPECT_EQ(m.entityId, note.id);
    EXPECT_EQ(m.op, QStringLiteral("upsert"));
    EXPECT_EQ(m.updatedAt, seconds(clock.now()));
    // The comparison is on exact text, so key order counts and unset fields must appear as null
    // instead of being left out. The attendees column holds text, yet the payload carries a real
    // JSON array.
    EXPECT_EQ(m.data,
              QStringLiteral(
                  R"({"title":"Groceries","body":"","is_voice":false,"reminder_at":null,"color":"#e9683f",)"
                  R"("media":null,"archived":false,"pinned":false,"project":null,"space":"work",)"
                  R"("kind":"note","meeting_at":null,"duration_s":null,"attendees":[]})"));
}

TEST_F(NoteOperationsTest, NewNotesTakeTheActiveSpaceAndConsecutiveColours)
{
    wait(repository.setActiveSpace(QStringLiteral("personal")));
    const db::Note first = wait(repository.createNote(QStringLiteral("a")));
    const db::Note second =
        wait(repository.createNote(QStringLiteral("b"), {.body = QStringLiteral("text"),
                                                         .isVoice = true,
                                                         .mediaId = QStringLiteral("m1"),
                                                         .projectId = QStringLiteral("p1")}));

    EXPECT_EQ(first.color, QStringLiteral("#e9683f"));
    EXPECT_EQ(second.color, QStringLiteral("#3563e9"));
    EXPECT_EQ(second.space, QStringLiteral("personal"));
    const db::Note row = *stored<db::NotesTable>(second.id);
    EXPECT_EQ(row.body, QStringLiteral("text"));
    EXPECT_TRUE(row.isVoice);
    EXPECT_EQ(row.mediaId, QStringLiteral("m1"));
    EXPECT_EQ(row.projectId, QStringLiteral("p1"));
    EXPECT_EQ(row.space, QStringLiteral("personal"));
    EXPECT_EQ(value(QStringLiteral("ord")), QStringLiteral("102"));
}

// A meeting created without a time gets its creation time, milliseconds included. The update a
// minute later moves updatedAt but leaves meeting_at at 09:00:00.250.
TEST_F(NoteOperationsTest, AMeetingTakesPlaceWhenItIsCreatedAndSendsEveryMeetingField)
{
    const db::Note meeting =
        wait(repository.createNote(QStringLiteral("Standup"), {.kind = QStringLiteral("meeting")}));
    EXPECT_EQ(meeting.meetingAt, meeting.createdAt);
    // Drops the entry from the creation, because onlyMutation below expects a single one.
    clearMutations();

    clock.advanceSecs(60);
    const db::Note edited =
        meeting.copyWith({.body = QStringLiteral("notes"),
                          .reminderAt = QDateTime(QDate(2026, 3, 3), QTime(8, 30), Qt::UTC),
                          .pinned = true,
                          .projectId = QStringLiteral("p1"),
                          .durationS = 1800,
                          .attendees = QStringLiteral(R"(["Ana"," ",3,"Bo "])")});
    wait(repository.updateNote(edited));

    const db::PendingMutation m = onlyMutation();
    EXPECT_EQ(m.updatedAt, seconds(clock.now()));
    // Attendees are filtered on the way into the payload: the blank text and the number 3 drop
    // out, while "Bo " keeps its trailing space. The row itself keeps the text as given, which the
    // last check confirms.
    EXPECT_EQ(m.data,
              QStringLiteral(
                  R"({"title":"Standup","body":"notes","is_voice":false,)"
                  R"("reminder_at":"2026-03-03T08:30:00.000Z","color":"#e9683f","media":null,)"
                  R"("archived":false,"pinned":true,"project":"p1","space":"work","kind":"meeting",)"
                  R"("meeting_at":"2026-03-02T09:00:00.250Z","duration_s":1800,"attendees":["Ana","Bo "]})"));
    const db::Note row = *stored<db::NotesTable>(meeting.id);
    EXPECT_EQ(row.durationS, 1800);
    EXPECT_EQ(row.updatedAt, seconds(clock.now()));
    EXPECT_EQ(row.attendees, edited.attendees);
}

// Text that is not a JSON list gives an empty result, not an error. Inside a list only strings
// with visible characters count: 42, null and the run of spaces are skipped, and "Bo " is not
// trimmed.
TEST_F(NoteOperationsTest, AttendeesAreTheNonBlankTextsOfAJsonList)
{
    const std::vector<std::pair<QString, QStringList>> cases = {
        {R"(["Ana","   ",42,"Bo ",null,""])", {"Ana", "Bo "}},
        {"[]", {}},
        {"{}", {}},
        {"null", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(repo::noteAttendees(db::Note{.attendees = text}), expected) << text.toStdString();
}

// Deleting marks the row and keeps it, so the watcher goes on delivering the note and restoreNote
// has something to bring back.
TEST_F(NoteOperationsTest, DeleteQueuesAnEmptyObjectAndRestoreQueuesTheOrdinaryPayload)
{
    const db::Note note = wait(repository.createNote(QStringLiteral("Draft")));
    clearMutations();
    auto watched = repository.watchNote(note.id);
    // Waits for the first result, so that the change the spy counts is the one caused by the
    // delete.
    ASSERT_TRUE(first(watched));

    clock.advanceSecs(5);
    QSignalSpy spy(watched.get(), &sql::LiveQueryBase::changed);
    wait(repository.deleteNote(note));
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() > 0; }));
    ASSERT_TRUE(*watched->value());
    EXPECT_EQ((*watched->value())->deletedAt, seconds(clock.now()));
    EXPECT_EQ(onlyMutation().data, QStringLiteral("{}"));
    EXPECT_EQ(onlyMutation().op, QStringLiteral("delete"));
    clearMutations();

    const db::Note deleted = *stored<db::NotesTable>(note.id);
    wait(repository.restoreNote(deleted));
    EXPECT_FALSE(stored<db::NotesTable>(note.id)->deletedAt);
    const QString restored = onlyMutation().data;
    clearMutations();
    // An update that alters nothing supplies the reference payload. Its text must match the one
    // from the restore, which therefore needs no special handling by the receiver.
    wait(repository.updateNote(*stored<db::NotesTable>(note.id)));
    EXPECT_EQ(restored, onlyMutation().data);
    EXPECT_FALSE(restored.contains(QStringLiteral("deleted_at")));
}

// No row is stored under this id. Each call completes and queues its own entry, in call order and
// without merging, but none of them inserts the note.
TEST_F(NoteOperationsTest, ChangingANoteThatIsNoLongerStoredStillQueuesTheChange)
{
    const db::Note gone{.id = QStringLiteral("gone"),
                        .createdAt = clock.now(),
                        .updatedAt = clock.now(),
                        .title = QStringLiteral("x"),
                        .color = QStringLiteral("#3563e9"),
                        .space = QStringLiteral("work"),
                        .kind = QStringLiteral("note"),
                        .attendees = QStringLiteral("[]")};
    wait(repository.updateNote(gone));
    wait(repository.deleteNote(gone));
    wait(repository.restoreNote(gone));
    EXPECT_EQ(queueSummary(), QStringList({"note upsert", "note delete", "note upsert"}));
    for (const db::PendingMutation& m : mutations())
        EXPECT_EQ(m.entityId, gone.id);
    EXPECT_FALSE(stored<db::NotesTable>(gone.id));
}

// changeNote takes an id, not a note, and lays the given fields over the row as it stands when the
// change runs. The caller's outdated copy therefore cannot undo newer content.
TEST_F(NoteOperationsTest, AChangeWritesItsFieldsOnTheNoteAsStoredWhenItRuns)
{
    const db::Note shown =
        putNote(QStringLiteral("Plan"), QStringLiteral("work"), QStringLiteral("note"), 10);
    // Written since the caller read the note: an autosave or another window.
    const db::Note since = shown.copyWith({.body = QStringLiteral("typed since"), .pinned = true});
    putOver<db::NotesTable>(since);
    clock.advanceSecs(5);

    const db::Note written = wait(repository.changeNote(shown.id, {.title = QStringLiteral("Renamed")}));

    // Built from the newer row, not from shown: body and pinned survive, and only title and
    // updatedAt differ. The returned note has 09:00:05.250 as its update time, the row 09:00:05.
    const db::Note expected = since.copyWith({.updatedAt = clock.now(), .title = QStringLiteral("Renamed")});
    EXPECT_EQ(written, expected);
    EXPECT_EQ(*stored<db::NotesTable>(shown.id), expected.copyWith({.updatedAt = seconds(clock.now())}));
    const db::PendingMutation m = onlyMutation();
    EXPECT_EQ(m.op, QStringLiteral("upsert"));
    EXPECT_TRUE(m.data.contains(QStringLiteral(R"("title":"Renamed","body":"typed since")")));
    EXPECT_TRUE(m.data.contains(QStringLiteral(R"("pinned":true)")));

    // Worked out from the stored note.
    clearMutations();
    // The callback gets the stored note and returns just the changes. Appending needs this form,
    // since working from the body in shown would lose "typed since".
    wait(repository.changeNoteWith(shown.id, [](const db::Note& now) -> db::Note::Changes {
        return {.body = now.body + QStringLiteral("!")};
    }));
    EXPECT_EQ(stored<db::NotesTable>(shown.id)->body, QStringLiteral("typed since!"));
    EXPECT_EQ(mutations().size(), 1u);
}

// Unlike updateNote, changeNote queues nothing when the given values equal the stored ones, and
// throws when the note is missing or marked as deleted.
TEST_F(NoteOperationsTest, AChangeThatAltersNothingQueuesNothingAndAGoneNoteIsRefused)
{
    const db::Note note = putNote(QStringLiteral("Plan"), QStringLiteral("work"), QStringLiteral("note"), 10);
    clock.advanceSecs(5);
    // Five seconds have passed, so a needless write would show up as a new updatedAt when the
    // whole row is compared next.
    EXPECT_EQ(wait(repository.changeNote(note.id, {.title = note.title, .pinned = false})), note);
    EXPECT_EQ(*stored<db::NotesTable>(note.id), note);
    EXPECT_TRUE(mutations().empty());

    const db::Note deleted =
        putNote(QStringLiteral("Old"), QStringLiteral("work"), QStringLiteral("note"), 10);
    putOver<db::NotesTable>(deleted.copyWith({.deletedAt = seconds(clock.now())}));
    for (const QString& id : {QStringLiteral("missing"), deleted.id}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_THROW(wait(repository.changeNote(id, {.title = QStringLiteral("x")})), repo::RepositoryError);
    }
    EXPECT_EQ(stored<db::NotesTable>(deleted.id)->title, QStringLiteral("Old"));
    EXPECT_TRUE(mutations().empty());
}

// The copy in shown lacks the body saved after it was read. Deleting and restoring through it may
// write the deletion mark but not the other fields, or "saved since" would be lost.
TEST_F(NoteOperationsTest, DeleteAndRestoreKeepTheStoredFieldsOfAnOlderCopy)
{
    const db::Note shown =
        putNote(QStringLiteral("Plan"), QStringLiteral("work"), QStringLiteral("note"), 10);
    putOver<db::NotesTable>(shown.copyWith({.body = QStringLiteral("saved since")}));
    wait(repository.deleteNote(shown));
    EXPECT_TRUE(stored<db::NotesTable>(shown.id)->deletedAt);
    EXPECT_EQ(stored<db::NotesTable>(shown.id)->body, QStringLiteral("saved since"));
    wait(repository.restoreNote(shown));
    EXPECT_FALSE(stored<db::NotesTable>(shown.id)->deletedAt);
    EXPECT_EQ(stored<db::NotesTable>(shown.id)->body, QStringLiteral("saved since"));
}

TEST_F(NoteOperationsTest, AnUpdateFromAnOlderCopyWritesOnlyItsFieldsAndAlwaysQueues)
{
    const db::Note shown =
        putNote(QStringLiteral("Plan"), QStringLiteral("work"), QStringLiteral("note"), 10);
    putOver<db::NotesTable>(shown.copyWith({.title = QStringLiteral("Renamed elsewhere")}));
    clock.advanceSecs(5);

    wait(repository.updateNote(shown, {.body = QStringLiteral("typed in the sticky")}));
    // The colour already has this value. changeNote would skip it, but updateNote queues an entry
    // anyway, which makes two.
    wait(repository.updateNote(shown, {.color = shown.color}));

    const db::Note stored = *this->stored<db::NotesTable>(shown.id);
    EXPECT_EQ(stored.title, QStringLiteral("Renamed elsewhere"));
    EXPECT_EQ(stored.body, QStringLiteral("typed in the sticky"));
    EXPECT_EQ(stored.updatedAt, seconds(clock.now()));
    ASSERT_EQ(mutations().size(), 2u) << "the same colour is written again";
    // A payload holds the complete note, so its title must come from the stored row. Taking it
    // from shown would send the old name out again.
    EXPECT_TRUE(mutations().back().data.contains(QStringLiteral(R"("title":"Renamed elsewhere")")));
}

// One set of rows serves all six lists. The ages decide the order, and the differences in space,
// kind, project, pin and archive state decide which lists a row may enter.
TEST_F(NoteOperationsTest, EachListShowsItsRowsInItsOrder)
{
    const QString work = QStringLiteral("work");
    const QString meeting = QStringLiteral("meeting");
    const QString note = QStringLiteral("note");
    putNote(QStringLiteral("plain-old"), work, note, 50);
    putNote(QStringLiteral("plain-new"), work, note, 10);
    putNote(QStringLiteral("plain-pinned"), work, note, 90, {}, false, true);
    putNote(QStringLiteral("plain-archived"), work, note, 5, {}, true);
    putNote(QStringLiteral("plain-personal"), QStringLiteral("personal"), note, 5);
    putNote(QStringLiteral("odd-kind"), work, QStringLiteral("sketch"), 40);
    putNote(QStringLiteral("project-note"), QStringLiteral("personal"), note, 20, QStringLiteral("p1"), true);
    putNote(QStringLiteral("meet-old"), work, meeting, 80);
    putNote(QStringLiteral("meet-new"), work, meeting, 30, QStringLiteral("p1"));
    putNote(QStringLiteral("meet-archived"), work, meeting, 60, {}, true);
    putNote(QStringLiteral("meet-personal"), QStringLiteral("personal"), meeting, 70, QStringLiteral("p1"));
    db::Note deleted = putNote(QStringLiteral("deleted"), work, note, 1);
    // putNote cannot mark a note as deleted, so the row is replaced. At one minute old it would
    // stand near the top of a list that failed to filter it.
    store.sync([deleted](sql::Connection& c) {
        sql::replace<db::NotesTable>(c, deleted.copyWith({.deletedAt = deleted.createdAt}));
    });

    // The pinned note leads although it is 90 minutes old; the others run newest first at 10, 40
    // and 50. The kind "sketch" is listed too, so this list is not limited to the kind "note".
    const QStringList notes = {"plain-pinned", "plain-new", "odd-kind", "plain-old"};
    EXPECT_EQ(idsOf(first(repository.watchNotes(work))), notes);
    // Archived meetings stay in this list, unlike archived notes in the one above. The order is
    // 30, 60, 80 minutes.
    EXPECT_EQ(idsOf(first(repository.watchMeetings(work))),
              QStringList({"meet-new", "meet-archived", "meet-old"}));
    // Notes and meetings are mixed by age after the pinned one, without archived rows. The list is
    // still limited to the given space.
    EXPECT_EQ(idsOf(first(repository.watchAllSpaceNotes(work))),
              QStringList({"plain-pinned", "plain-new", "meet-new", "odd-kind", "plain-old", "meet-old"}));
    // The two project lists ignore the space, and the notes list below also shows an archived
    // note.
    EXPECT_EQ(idsOf(first(repository.watchProjectMeetings(QStringLiteral("p1")))),
              QStringList({"meet-new", "meet-personal"}));
    EXPECT_EQ(idsOf(first(repository.watchProjectNotes(QStringLiteral("p1")))),
              QStringList({"project-note"}));
    EXPECT_EQ(idsOf(first(repository.watchArchivedNotes(work))),
              QStringList({"plain-archived", "meet-archived"}));
}

// By creation time untimed would come first, being 1 minute old against 100. A missing meetingAt
// puts it last instead.
TEST_F(NoteOperationsTest, AMeetingWithoutATimeComesAfterTheTimedOnes)
{
    db::Note untimed =
        putNote(QStringLiteral("untimed"), QStringLiteral("work"), QStringLiteral("meeting"), 1);
    // db::cleared sets the time to null. Leaving meetingAt out of the changes would keep the one
    // putNote assigned.
    store.sync([untimed](sql::Connection& c) {
        sql::replace<db::NotesTable>(c, untimed.copyWith({.meetingAt = db::cleared<QDateTime>()}));
    });
    putNote(QStringLiteral("timed"), QStringLiteral("work"), QStringLiteral("meeting"), 100);

    EXPECT_EQ(idsOf(first(repository.watchMeetings(QStringLiteral("work")))),
              QStringList({"timed", "untimed"}));
}

} // namespace
