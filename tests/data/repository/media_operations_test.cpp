/*
 * Tests the repository's handling of attachments, media objects and archive entries. Attachments
 * are local changes, so creating or deleting one changes a row and queues a payload. Media objects
 * arrive as JSON, are merged into the stored row by id and leave the queue empty. Archive entries
 * are stored directly and only read through a live query. The fixture supplies the clock, the row
 * writers and the helper that waits for a query's first result.
 */
#include "items_fixture.h"

using namespace tavrik;
using test::ItemsTest;

namespace {

using MediaOperationsTest = ItemsTest;

// The text must be valid JSON, because the parse result is dereferenced unchecked. It need not be
// an object, which the malformed cases below make use of.
Json mediaObject(const char* text)
{
    return *parseJson(QString::fromUtf8(text));
}

TEST_F(MediaOperationsTest, AttachmentPayloadsCarryOnlyTheKeysThatApply)
{
    // A position is the clock's time in whole seconds. Both attachments are made without moving
    // the clock, so they share it.
    const QString position = QString::number(clock.now().toSecsSinceEpoch());
    const db::Attachment link = wait(
        repository.createAttachment(QStringLiteral("link"), std::nullopt, QStringLiteral("t1"),
                                    QStringLiteral("example.org"), QStringLiteral("https://example.org/a")));
    const db::Attachment image = wait(repository.createAttachment(
        QStringLiteral("image"), QStringLiteral("n1"), std::nullopt, QStringLiteral("photo.png"),
        QStringLiteral("https://files.test/m1.png"), {.mediaId = QStringLiteral("m1"), .size = 2048}));

    const auto queued = mutations();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].entity, QStringLiteral("attachment"));
    EXPECT_EQ(queued[0].entityId, link.id);
    // A link has no media object, so its address goes into the payload, and the size is 0 when
    // none is given. The image below carries a media id in place of the address, and its parent is
    // a note and not a task.
    EXPECT_EQ(queued[0].data, QStringLiteral(R"({"task":"t1","kind":"link","url":"https://example.org/a",)"
                                             R"("title":"example.org","size":0,"position":%1})")
                                  .arg(position));
    EXPECT_EQ(queued[1].data,
              QStringLiteral(R"({"note":"n1","kind":"image","media":"m1","title":"photo.png",)"
                             R"("size":2048,"position":%1})")
                  .arg(position));
    // The row keeps the uploaded file's URL although the payload leaves it to the media object.
    EXPECT_EQ(stored<db::AttachmentsTable>(image.id)->url, QStringLiteral("https://files.test/m1.png"));
}

TEST_F(MediaOperationsTest, AttachmentsListTheTasksWhenBothIdsAreGivenInTheOrderAdded)
{
    const auto add = [&](const std::optional<QString>& note, const std::optional<QString>& task) {
        return wait(repository.createAttachment(QStringLiteral("link"), note, task, QStringLiteral("t"),
                                                QStringLiteral("https://a.test")));
    };
    const QString n1 = QStringLiteral("n1");
    const QString t1 = QStringLiteral("t1");
    // With T as the starting time, this one sits at T, the next at T+1 s, and the two after that
    // at T-30 s, since the clock goes forward 1 and back 31. The results follow these times and
    // not the order of the calls.
    const db::Attachment middle = add(n1, t1);
    clock.advanceSecs(1);
    const db::Attachment last = add(std::nullopt, t1);
    clock.advanceSecs(-31);
    const db::Attachment earliest = add(std::nullopt, t1);
    const db::Attachment ofNote = add(n1, std::nullopt);
    // Belongs to both the note and the task, so it would show up in either list below if deleted
    // rows were not left out.
    wait(repository.deleteAttachment(add(n1, t1)));

    // With both ids given the task decides: the attachment that belongs only to the note is
    // absent.
    EXPECT_EQ(idsOf(first(repository.watchAttachments(n1, t1))),
              QStringList({earliest.id, middle.id, last.id}));
    // An empty task id counts as none, so the note decides and the attachment shared with the task
    // is listed too.
    EXPECT_EQ(idsOf(first(repository.watchAttachments(n1, QString()))), QStringList({ofNote.id, middle.id}));
    // With neither id the call itself throws, before there is a query to wait for.
    EXPECT_THROW(repository.watchAttachments(std::nullopt, QString()), std::invalid_argument);
}

TEST_F(MediaOperationsTest, DeletingAnAttachmentKeepsTheRowAndQueuesAnEmptyObject)
{
    const db::Attachment a = wait(repository.createAttachment(
        QStringLiteral("file"), std::nullopt, QStringLiteral("t1"), QStringLiteral("a.pdf"),
        QStringLiteral("u"), {.mediaId = QStringLiteral("m")}));
    clearMutations();
    clock.advanceSecs(10);
    wait(repository.deleteAttachment(a));

    // Deleting marks the row with the time of the call and leaves it in the table.
    EXPECT_EQ(stored<db::AttachmentsTable>(a.id)->deletedAt, seconds(clock.now()));
    const db::PendingMutation m = onlyMutation();
    EXPECT_EQ(m.op, QStringLiteral("delete"));
    EXPECT_EQ(m.data, QStringLiteral("{}"));
}

TEST_F(MediaOperationsTest, DeletingAnAttachmentThatIsNoLongerStoredStillQueuesTheDelete)
{
    const db::Attachment a =
        wait(repository.createAttachment(QStringLiteral("link"), std::nullopt, QStringLiteral("t1"),
                                         QStringLiteral("x"), QStringLiteral("https://example.org")));
    // Removes the row behind the repository's back, leaving the test with a copy of something no
    // longer stored.
    store.sync([&](sql::Connection& c) { c.execute("DELETE FROM attachments WHERE id = ?", {a.id}); });
    clearMutations();
    wait(repository.deleteAttachment(a));

    // The deletion is queued from the copy alone, and the missing row is not created again.
    EXPECT_FALSE(stored<db::AttachmentsTable>(a.id));
    EXPECT_EQ(queueSummary(), QStringList({"attachment delete"}));
}

TEST_F(MediaOperationsTest, MediaFromTheServerIsMergedByIdAndNeverQueued)
{
    wait(repository.upsertMedia(
        mediaObject(R"({"id":"m1","url":"https://files.test/m1.ogg","kind":"audio","duration_ms":4200,)"
                    R"("transcription_status":"pending","name":"memo.ogg",)"
                    R"("created_at":"2026-03-01T10:00:00Z","updated_at":"2026-03-01T10:00:00.123456Z"})")));
    const db::MediaItem second = wait(repository.upsertMedia(mediaObject(
        R"({"id":"m1","url":null,"kind":"audio","transcription_status":"done","transcript":"hello",)"
        R"("created_at":"2026-03-01T10:00:00Z","updated_at":"2026-03-01T12:00:00+02:00"})")));

    // The returned item reflects the object just received, whose url is null. The stored row
    // differs from it, because there the earlier url is kept.
    EXPECT_FALSE(second.url);
    const db::MediaItem row = *stored<db::MediaItemsTable>(QStringLiteral("m1"));
    EXPECT_EQ(row.url, QStringLiteral("https://files.test/m1.ogg"));
    // The second object has no duration, so the 4200 ms from the first one survive.
    EXPECT_EQ(row.durationMs, 4200);
    EXPECT_EQ(row.transcriptionStatus, QStringLiteral("done"));
    EXPECT_EQ(row.transcript, QStringLiteral("hello"));
    // Fields the second object has as defaults are written too: only empty optional ones keep theirs.
    EXPECT_EQ(row.name, QString());
    // 12:00 at +02:00 is 10:00 UTC. The offset in the text must be applied, and the stored time
    // reads back as local time.
    EXPECT_EQ(row.updatedAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC).toLocalTime());
    EXPECT_EQ(row.updatedAt.timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(mutations().empty());
}

TEST_F(MediaOperationsTest, AbsentOptionalMediaFieldsTakeTheirDefaultsAndADeletedObjectIsStillWatched)
{
    wait(
        repository.upsertMedia(mediaObject(R"({"id":"m2","kind":"image","created_at":"2026-03-01T10:00:00Z",)"
                                           R"("updated_at":"2026-03-01T10:00:00Z",)"
                                           R"("deleted_at":"2026-03-01T11:00:00Z"})")));
    const auto watched = first(repository.watchMedia(QStringLiteral("m2")));
    // The object has a deletion time and is shown all the same.
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->transcriptionStatus, QStringLiteral("none"));
    EXPECT_EQ(watched->transcript, QString());
    EXPECT_FALSE(watched->durationMs);
    EXPECT_EQ(watched->deletedAt, QDateTime(QDate(2026, 3, 1), QTime(11, 0), Qt::UTC).toLocalTime());
    // An id that was not stored gives a result that is empty, rather than no result at all.
    EXPECT_FALSE(first(repository.watchMedia(QStringLiteral("none"))));
}

TEST_F(MediaOperationsTest, AMalformedMediaObjectFailsBeforeAnythingIsWritten)
{
    // In order: not an object, no id, a numeric id, no kind, an unreadable creation time, no
    // update time, an unreadable deletion time, and text for the duration. Optional fields may be
    // absent, but a present one with a wrong value fails the whole object.
    const char* objects[] = {
        R"([1,2])",
        R"({"kind":"audio","created_at":"2026-03-01T10:00:00Z","updated_at":"2026-03-01T10:00:00Z"})",
        R"({"id":7,"kind":"audio","created_at":"2026-03-01T10:00:00Z","updated_at":"2026-03-01T10:00:00Z"})",
        R"({"id":"m","created_at":"2026-03-01T10:00:00Z","updated_at":"2026-03-01T10:00:00Z"})",
        R"({"id":"m","kind":"audio","created_at":"yesterday","updated_at":"2026-03-01T10:00:00Z"})",
        R"({"id":"m","kind":"audio","created_at":"2026-03-01T10:00:00Z"})",
        R"({"id":"m","kind":"audio","created_at":"2026-03-01T10:00:00Z","updated_at":"2026-03-01T10:00:00Z",)"
        R"("deleted_at":"soon"})",
        R"({"id":"m","kind":"audio","created_at":"2026-03-01T10:00:00Z","updated_at":"2026-03-01T10:00:00Z",)"
        R"("duration_ms":"long"})",
    };
    for (const char* object : objects)
        EXPECT_THROW(wait(repository.upsertMedia(mediaObject(object))), repo::RepositoryError) << object;
    // Checked once after the loop, so a row left behind by one of the objects would show here.
    EXPECT_TRUE(all<db::MediaItemsTable>().empty());
}

TEST_F(MediaOperationsTest, TheArchiveShowsTheLatestDayFirstAndTheOldestEntryFirstWithinADay)
{
    const auto entry = [&](const QString& id, int daysAgo, int createdSecs, const QString& space,
                           bool deleted = false) {
        // The creation time does not depend on the day, so the order of the days can only come
        // from the date field.
        const QDateTime created = past().addSecs(createdSecs);
        put<db::ArchiveEntriesTable>({.id = id,
                                      .createdAt = created,
                                      .updatedAt = created,
                                      .deletedAt = deleted ? std::optional(created) : std::nullopt,
                                      .date = today().addDays(-daysAgo),
                                      .title = id,
                                      .taskType = QStringLiteral("text"),
                                      .space = space});
    };
    entry(QStringLiteral("older-day"), 2, 0, QStringLiteral("work"));
    // Stored before "early" but created 40 seconds after it, so insertion order would give the
    // wrong result within the day.
    entry(QStringLiteral("late"), 1, 50, QStringLiteral("work"));
    entry(QStringLiteral("early"), 1, 10, QStringLiteral("work"));
    entry(QStringLiteral("personal"), 1, 20, QStringLiteral("personal"));
    entry(QStringLiteral("deleted"), 1, 30, QStringLiteral("work"), true);

    // "older-day" has the earliest creation time of all and still comes last, because the day is
    // compared first. The entry from the other space and the deleted one are left out.
    EXPECT_EQ(idsOf(first(repository.watchArchive(QStringLiteral("work")))),
              QStringList({"early", "late", "older-day"}));
}

} // namespace
