/*
 * Drives the upload queue against a local server and a temporary database, then checks what a
 * flush left in the stored queue, the recording's file, the task or note row and the server. A
 * delivered entry is uploaded, its transcript fills the row, and its file and queue entry go away.
 * A failure ends the flush and keeps the entry, together with the media id noted for it, so that
 * the next flush resumes instead of creating a second media item. Failures are staged with canned
 * answers, delays, dropped answers and database triggers.
 */
#include "debug_log.h"
#include "pending_uploads_fixture.h"

#include "data/media/media_cache.h"

#include <QFileInfo>

using tavrik::Json;
using tavrik::test::await;

namespace {

const QString placeholder = QString::fromLatin1(tavrik::media::PendingUploads::placeholderTitle);

} // namespace

// A flush with nothing to do must not touch storage: an absent key stays absent, and a present but
// empty value counts as an empty queue, not as unreadable JSON, and stays as it was.
TEST_F(PendingUploadsOverHttp, EmptyOrAbsentQueueUploadsNothingAndWritesNothing)
{
    EXPECT_EQ(flush(), 0);
    EXPECT_EQ(storedQueue(), std::nullopt);

    await(store->setValue(QString::fromLatin1(PendingUploads::storageKey), QString()));
    EXPECT_EQ(flush(), 0);
    EXPECT_EQ(storedQueue(), QString());
    EXPECT_EQ(uploadRequests(), 0);
}

// Neither file exists, so this also shows that add does not look at the disk; that check is left
// to the flush.
TEST_F(PendingUploadsOverHttp, AddAppendsTheRecordingInTheStoredForm)
{
    await(uploads->add(QStringLiteral("/rec/a.m4a"), 1500, QStringLiteral("t-1")));
    await(uploads->add(QStringLiteral("/rec/b.m4a"), std::nullopt, QStringLiteral("t-2")));

    // Compared as text, not as parsed JSON, so key order and the explicit null for an unknown
    // duration are part of the stored form. Queues saved by a running program depend on that form
    // staying readable.
    EXPECT_EQ(storedQueue(), QStringLiteral(R"([{"path":"/rec/a.m4a","duration_ms":1500,"task":"t-1"},)"
                                            R"({"path":"/rec/b.m4a","duration_ms":null,"task":"t-2"}])"));
}

TEST_F(PendingUploadsOverHttp, UploadsInOrderAndStopsAtTheFirstFailure)
{
    const auto first = voiceTask();
    const auto second = voiceTask();
    const auto third = voiceTask();
    const QString firstFile = recording(QStringLiteral("first.m4a"));
    const QString secondFile = recordings.filePath(QStringLiteral("second.m4a"));
    QFile(secondFile).open(QIODevice::WriteOnly); // the server refuses an empty file
    const QString thirdFile = recording(QStringLiteral("third.m4a"));
    await(uploads->add(firstFile, 2400, first.id));
    await(uploads->add(secondFile, std::nullopt, second.id));
    await(uploads->add(thirdFile, 900, third.id));
    // One answer is enough, since just the first recording gets as far as being transcribed. Its
    // outer blanks are there to be trimmed before the words become title and transcript.
    server.queueTranscription("done", "  Buy milk\n");

    tavrik::test::DebugLog log;
    EXPECT_EQ(flush(), 1);

    // The failed entry stays at the head and the one behind it is untouched, so the next flush
    // retries in the same order.
    EXPECT_EQ(queuedPaths(), (QStringList{secondFile, thirdFile}));
    EXPECT_FALSE(QFileInfo::exists(firstFile));
    EXPECT_TRUE(QFileInfo::exists(secondFile));
    EXPECT_TRUE(QFileInfo::exists(thirdFile));
    // The delivered upload and the refused one; the third recording was not sent.
    EXPECT_EQ(uploadRequests(), 2);
    // The whole list is compared, so the failure must be logged exactly once, with the server's
    // own reason after the prefix.
    EXPECT_EQ(
        log.linesStartingWith(QString::fromLatin1(PendingUploads::failurePrefix)),
        QStringList{QString::fromLatin1(PendingUploads::failurePrefix) + "The submitted file is empty."});

    const auto uploaded = task(first.id);
    ASSERT_TRUE(uploaded.mediaId);
    EXPECT_EQ(uploaded.title, QStringLiteral("Buy milk"));
    EXPECT_EQ(uploaded.transcript, QStringLiteral("Buy milk"));
    const auto media = server.row("media", uploaded.mediaId->toStdString());
    ASSERT_TRUE(media);
    EXPECT_EQ((*media)["kind"], "audio");
    EXPECT_EQ((*media)["duration_ms"], 2400);
    EXPECT_EQ(task(second.id).mediaId, std::nullopt);
}

TEST_F(PendingUploadsOverHttp, MissingRecordingLeavesTheQueueUncounted)
{
    const auto kept = voiceTask();
    await(uploads->add(recordings.filePath(QStringLiteral("gone.m4a")), 1000, voiceTask().id));
    await(uploads->add(recordings.path(), 1000, voiceTask().id)); // a folder is no recording either
    await(uploads->add(recording(QStringLiteral("kept.m4a")), 1000, kept.id));

    // Entries without a usable file are dropped, not treated as failures: they neither stop the
    // flush nor add to its count. If they stopped it, a lost file at the head would block the
    // recordings behind it for good.
    EXPECT_EQ(flush(), 1);
    EXPECT_EQ(queue(), Json::array());
    EXPECT_EQ(uploadRequests(), 1);
    EXPECT_TRUE(task(kept.id).mediaId);
}

// The transcript replaces a title only while that is still the placeholder, and a transcript that
// is blank after trimming changes no text at all. In the third case the blank answer leaves both
// the placeholder and the earlier words, yet the media id is still set, because the recording
// itself was delivered.
TEST_F(PendingUploadsOverHttp, FillsTheTaskByItsTitleAndTranscript)
{
    struct Case {
        const char* name;
        QString title;
        QString oldTranscript;
        std::string transcript;
        QString expectedTitle;
        QString expectedTranscript;
    };
    const std::vector<Case> cases{
        {"placeholder replaced", placeholder, "", "Call the bank", "Call the bank", "Call the bank"},
        {"edited title kept", "Pay rent", "", "Call the bank", "Pay rent", "Call the bank"},
        {"nothing heard", placeholder, "earlier words", " \n ", placeholder, "earlier words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto created = voiceTask(c.title);
        if (!c.oldTranscript.isEmpty()) {
            // The old transcript has to be in the database before the flush, since the delivery
            // works from the stored row.
            created = created.copyWith({.transcript = c.oldTranscript});
            await(repository->updateTask(created));
        }
        await(uploads->add(recording(QString::fromLatin1(c.name) + ".m4a"), 1000, created.id));
        // Each flush uses up one queued answer, so one is added per case.
        server.queueTranscription("done", c.transcript);

        EXPECT_EQ(flush(), 1);
        const auto filled = task(created.id);
        EXPECT_EQ(filled.title, c.expectedTitle);
        EXPECT_EQ(filled.transcript, c.expectedTranscript);
        EXPECT_TRUE(filled.mediaId);
    }
}

// A task that is deleted or unknown does not make the entry fail: the recording is still uploaded
// and counted, its file removed and its entry dropped. Keeping such an entry would stall the
// queue, as no later flush could find a live task for it.
TEST_F(PendingUploadsOverHttp, DeletedTaskStillUploadsButIsNotWritten)
{
    const auto doomed = voiceTask();
    await(repository->deleteTask(doomed));
    // Taken after the deletion, so the later comparison covers the row as deleted, not as created.
    const auto deleted = task(doomed.id);
    const QString file = recording(QStringLiteral("late.m4a"));
    await(uploads->add(file, 1000, doomed.id));
    await(uploads->add(recording(QStringLiteral("orphan.m4a")), 1000, QStringLiteral("no-such-task")));

    EXPECT_EQ(flush(), 2);
    EXPECT_EQ(task(doomed.id), deleted);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(queue(), Json::array());
    // Both recordings have a local media row even though no live task points to either.
    const auto stored = store.sync(
        [](tavrik::sql::Connection& db) { return tavrik::sql::select<tavrik::db::MediaItemsTable>(db); });
    EXPECT_EQ(stored.size(), 2u);
}

// A placeholder title takes the transcript's first line, whole up to 60 code units; a longer one
// is cut to 57 plus an ellipsis. So 60 letters stay as they are, and 61 become 58 units. The body
// receives the full transcript, but only if it was empty: the "Standup" note keeps both its title
// and its own words.
TEST_F(PendingUploadsOverHttp, FillsANoteEntryByTheTitleRule)
{
    const QString sixty(60, QLatin1Char('a'));
    const QString sixtyOne = sixty + QLatin1Char('b');
    struct Case {
        QString title;
        QString body;
        QString transcript;
        QString expectedTitle;
        QString expectedBody;
    };
    const std::vector<Case> cases{
        {placeholder, "", sixty, sixty, sixty},
        {placeholder, "", sixtyOne, sixty.left(57) + QChar(0x2026), sixtyOne},
        {placeholder, "", "First line\nsecond line", "First line", "First line\nsecond line"},
        {"Standup", "My own words", "Heard words", "Standup", "My own words"},
        {placeholder, "", "", placeholder, ""},
    };
    // Entries are written straight into storage, with a null task and the note's id naming the row
    // to fill.
    Json entries = Json::array();
    std::vector<QString> ids;
    for (const Case& c : cases) {
        const auto note = await(repository->createNote(c.title, {.body = c.body, .isVoice = true}));
        ids.push_back(note.id);
        entries.push_back({{"path", recording(note.id + ".m4a").toStdString()},
                           {"duration_ms", nullptr},
                           {"task", nullptr},
                           {"note", note.id.toStdString()}});
        // Answers are handed out in the order they are queued, and the flush uploads in queue
        // order, so answer and note match by position.
        server.queueTranscription("done", c.transcript.toStdString());
    }
    storeQueue(entries);

    // A single flush delivers the whole queue, the note with an empty transcript included.
    EXPECT_EQ(flush(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto note = store.sync([id = ids[i]](tavrik::sql::Connection& db) {
            return tavrik::sql::selectById<tavrik::db::NotesTable>(db, id);
        });
        ASSERT_TRUE(note);
        EXPECT_EQ(note->title, cases[i].expectedTitle);
        EXPECT_EQ(note->body, cases[i].expectedBody);
        EXPECT_TRUE(note->mediaId);
    }
}

// The emoji takes units 56 and 57, so a plain cut at 57 would keep the first half of its surrogate
// pair. The cut moves back to 56 and the emoji is dropped whole before the ellipsis.
TEST(PendingUploadsNoteTitle, NeverSplitsACharacter)
{
    const QString text =
        QString(56, QLatin1Char('x')) + QString::fromUtf8("😀") + QString(10, QLatin1Char('y'));
    EXPECT_EQ(tavrik::media::PendingUploads::noteTitleFrom(text),
              QString(56, QLatin1Char('x')) + QChar(0x2026));
}

// A delivery must merge its transcript and media id into the row as it stands when written. If it
// wrote back a copy read earlier, or judged the title by that copy, the user's new title would be
// lost. The rename is placed at two moments: while the upload's answer is awaited, and just after
// the media item is stored.
TEST_F(PendingUploadsOverHttp, ARenameDuringTheFlushSurvivesAndTheRecordingIsStillDelivered)
{
    using tavrik::sql::Connection;
    // Each rename writes its row as stored when it runs, as the editors do.
    const auto renameTask = [this](const QString& id) {
        repository->context()->write([id](tavrik::repo::RepositoryContext& context, Connection& db) {
            // Read inside the write itself, so the rename changes the title of the current row and
            // does not undo a fill that came before it.
            const auto stored = tavrik::repo::RepositoryCore::getTask(db, id);
            tavrik::repo::TaskOperations::updateTask(context, db,
                                                     stored->copyWith({.title = QStringLiteral("Plumber")}));
        });
    };
    const auto renameNote = [this](const QString& id) {
        repository->changeNote(id, {.title = QStringLiteral("Plumbing")});
    };
    const auto storedNote = [this](const QString& id) {
        return *store.sync(
            [id](Connection& db) { return tavrik::sql::selectById<tavrik::db::NotesTable>(db, id); });
    };
    enum class Stage { answerPending, mediaStored };
    for (const Stage stage : {Stage::answerPending, Stage::mediaStored}) {
        SCOPED_TRACE(stage == Stage::answerPending ? "upload answer pending" : "media item stored");
        const QString taskId = voiceTask().id;
        const QString noteId = await(repository->createNote(placeholder, {.isVoice = true})).id;
        // The order matters to both stages: the task's entry is uploaded first, so the first
        // request and the first stored media item belong to the task, the second ones to the note.
        storeQueue(Json::array({Json{{"path", recording(taskId + ".m4a").toStdString()},
                                     {"duration_ms", 1000},
                                     {"task", taskId.toStdString()},
                                     {"note", nullptr}},
                                Json{{"path", recording(noteId + ".m4a").toStdString()},
                                     {"duration_ms", nullptr},
                                     {"task", nullptr},
                                     {"note", noteId.toStdString()}}}));
        server.queueTranscription("done", "Call the bank");
        server.queueTranscription("done", "Call the bank");
        // The request count carries over from the previous stage, so the waits below are relative
        // to it.
        const int before = uploadRequests();

        // Context object for the connection and the queued calls. It dies at the end of each pass,
        // which ends the connection before the locals captured by reference go out of scope.
        QObject stager;
        int mediaStored = 0;
        if (stage == Stage::mediaStored) {
            // One turn after each media item is stored: after the delivery has read the row it fills.
            QObject::connect(&store.db(), &tavrik::sql::Database::tablesChanged, &stager,
                             [&](const QSet<QString>& tables) {
                                 if (!tables.contains(QStringLiteral("media_items")))
                                     return;
                                 // Copied into the queued call by value, because the counter may
                                 // have moved on by the time that call runs.
                                 const int stored = ++mediaStored;
                                 QMetaObject::invokeMethod(
                                     &stager,
                                     [&, stored] { stored == 1 ? renameTask(taskId) : renameNote(noteId); },
                                     Qt::QueuedConnection);
                             });
        } else {
            // One delay for each of the two uploads, long enough to fit a rename between request
            // and answer.
            server.delayResponses(std::chrono::milliseconds(300), {.pathPrefix = "/media/", .times = 2});
        }
        QFuture<int> flushing = uploads->flush();
        if (stage == Stage::answerPending) {
            // The count rises when the request arrives, not when it is answered, so from here the
            // task's upload is known to be in flight.
            ASSERT_TRUE(tavrik::test::waitUntil([&] { return uploadRequests() == before + 1; }));
            renameTask(taskId);
            // Uploads run one after another, so a second request means that the task's upload has
            // been answered and the note's is now pending.
            ASSERT_TRUE(tavrik::test::waitUntil([&] { return uploadRequests() == before + 2; }));
            renameNote(noteId);
        }
        EXPECT_EQ(await(flushing), 2);

        const auto filledTask = task(taskId);
        // The new title stands, while the transcript and media id are filled in around it.
        EXPECT_EQ(filledTask.title, u"Plumber");
        EXPECT_EQ(filledTask.transcript, u"Call the bank");
        EXPECT_TRUE(filledTask.mediaId);
        const auto filledNote = storedNote(noteId);
        EXPECT_EQ(filledNote.title, u"Plumbing");
        EXPECT_EQ(filledNote.body, u"Call the bank");
        EXPECT_TRUE(filledNote.mediaId);
    }
}

// The queue is stored as one text, so a flush that wrote back the list it read at its start would
// wipe out an entry added meanwhile. The flush must remove just what it delivered.
TEST_F(PendingUploadsOverHttp, RecordingAddedDuringAFlushStaysQueued)
{
    await(uploads->add(recording(QStringLiteral("first.m4a")), 1000, voiceTask().id));
    const QString latecomer = recording(QStringLiteral("latecomer.m4a"));
    const QString latecomerTask = voiceTask().id;
    // Holds the first answer back so that the add below lands in the middle of the flush.
    server.delayResponses(std::chrono::milliseconds(300), {.pathPrefix = "/media/", .times = 1});

    QFuture<int> flushing = uploads->flush();
    ASSERT_TRUE(tavrik::test::waitUntil([&] { return uploadRequests() == 1; }));
    await(uploads->add(latecomer, 700, latecomerTask));

    // The flush delivers the entry it started with and leaves the newcomer for a later one.
    EXPECT_EQ(await(flushing), 1);
    EXPECT_EQ(queuedPaths(), QStringList{latecomer});
}

// The upload and the write to the task are separate steps. Once the server has the recording and
// the local media row exists, a retry has to finish from the noted media id, not send the file
// again.
TEST_F(PendingUploadsOverHttp, FailureAfterTheUploadFinishesWithoutUploadingAgain)
{
    const auto target = voiceTask();
    const QString file = recording(QStringLiteral("once.m4a"));
    await(uploads->add(file, 1000, target.id));
    server.queueTranscription("done", "Water the plants");
    // The task cannot be written, as with a full disk.
    store.sync([](tavrik::sql::Connection& db) {
        // Updates and inserts are both refused, so the write fails whichever statement it uses.
        // Temporary triggers act only on the connection that created them, so this relies on the
        // repository writing through the same one.
        db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_update BEFORE UPDATE ON tasks "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                               "CREATE TEMP TRIGGER refuse_insert BEFORE INSERT ON tasks "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    });

    // An entry counts as delivered only when its task is written as well. Until then the file and
    // the entry stay, and the entry carries the media id.
    EXPECT_EQ(flush(), 0);
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(queue().size(), 1u);
    const std::string mediaId = queue()[0].value("media", "");
    ASSERT_FALSE(mediaId.empty());

    store.sync([](tavrik::sql::Connection& db) {
        db.exec(QStringLiteral("DROP TRIGGER temp.refuse_update; DROP TRIGGER temp.refuse_insert;"));
    });
    EXPECT_EQ(flush(), 1);
    // Still the one request from the first flush. The title below therefore comes from the
    // transcript already stored locally, since no second answer was queued.
    EXPECT_EQ(uploadRequests(), 1);
    EXPECT_EQ(task(target.id).title, QStringLiteral("Water the plants"));
    EXPECT_EQ(task(target.id).mediaId, QString::fromStdString(mediaId));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(queue(), Json::array());
}

// Counterpart to the case above: an id is noted here too, but there is no local media row to
// finish from, so the file has to be sent again. Reusing the id keeps the repeat from becoming a
// second media item.
TEST_F(PendingUploadsOverHttp, UploadLostBeforeItWasStoredIsSentAgainUnderTheSameId)
{
    const auto target = voiceTask();
    await(uploads->add(recording(QStringLiteral("again.m4a")), 1000, target.id));
    // An answer the store cannot take: the recording is on the server, the local media row is not.
    server.respondWith(201, {{"id", "m-lost"}}, {.pathPrefix = "/media/", .times = 1});

    EXPECT_EQ(flush(), 0);
    // The id given in the answer is noted even though the rest of the answer could not be stored.
    EXPECT_EQ(queue()[0]["media"], "m-lost");

    EXPECT_EQ(flush(), 1);
    // The canned answer and the real upload, which makes the server's row under the noted id.
    EXPECT_EQ(uploadRequests(), 2);
    EXPECT_EQ(task(target.id).mediaId, QStringLiteral("m-lost"));
    EXPECT_TRUE(server.row("media", "m-lost"));
}

TEST_F(PendingUploadsOverHttp, TheFirstUploadCarriesTheClientsIdSoThatARepeatFindsTheRowItMade)
{
    const auto target = voiceTask();
    await(uploads->add(recording(QStringLiteral("once.m4a")), 1000, target.id));
    // A busy server: the id the client made for the upload is kept for the next try.
    server.respondWith(503, {{"detail", "Try later"}}, {.pathPrefix = "/media/", .times = 1});
    EXPECT_EQ(flush(), 0);
    // The failed answer contained no id, so this one must have been made and saved by the client.
    // Without it a repeat could not be matched to a row stored by an attempt whose answer was
    // lost.
    const std::string noted = queue()[0].value("media", "");
    ASSERT_FALSE(noted.empty());

    // Then the server stores the recording but its answer is lost: the repeat finds that row.
    server.dropAnswers({.pathPrefix = "/media/", .times = 1});
    // The lost answer may end this flush or be overcome within it. Either is accepted, as long as
    // the recording ends up under the noted id.
    if (flush() == 0) {
        EXPECT_EQ(flush(), 1);
    }
    EXPECT_EQ(task(target.id).mediaId, QString::fromStdString(noted));
    EXPECT_TRUE(server.row("media", noted));
    EXPECT_EQ(queue(), Json::array());
}

// Removes files that are older than the given start and not named by a queue entry. Both
// conditions are needed: the queue protects recordings still to be sent, and the time protects one
// that is being made and has not been queued yet.
TEST_F(PendingUploadsOverHttp, AtStartFilesNoQueuedUploadNamesAreRemoved)
{
    const QString queued = recording(QStringLiteral("queued.m4a"));
    const QString stray = recording(QStringLiteral("stray.m4a"));
    const QString strayCopy = recording(QStringLiteral("shared_1.ogg"));
    await(uploads->add(queued, 1000, voiceTask().id));
    // Set a second ahead so that the files just written count as older than the start, even where
    // file times are coarse.
    const QDateTime start = QDateTime::currentDateTime().addSecs(1);
    // Begun once the program runs: a recording under way is no stray.
    const QString recent = recording(QStringLiteral("recent.m4a"));
    QFile touched(recent);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Later than the start, so this file survives by its time alone; no queue entry names it.
    ASSERT_TRUE(touched.setFileTime(start.addSecs(5), QFileDevice::FileModificationTime));
    touched.close();

    EXPECT_EQ(await(uploads->removeStrayFiles(recordings.path(), start)), 2);
    EXPECT_TRUE(QFileInfo::exists(queued));
    EXPECT_FALSE(QFileInfo::exists(stray));
    EXPECT_FALSE(QFileInfo::exists(strayCopy));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_EQ(await(uploads->removeStrayFiles(recordings.filePath(QStringLiteral("none")), start)), 0)
        << "no folder, nothing to remove";

    // A link planted in the folder's place: what it leads to is not the program's to tidy.
    const QString linked = recordings.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(recordings.path(), linked));
    // Old enough and not queued, so it would be deleted if the link were followed. Its survival
    // shows that the sweep stopped before touching anything.
    const QString old = recording(QStringLiteral("old.m4a"));
    EXPECT_THROW(await(uploads->removeStrayFiles(linked, start)), tavrik::media::MediaCacheError);
    EXPECT_TRUE(QFileInfo::exists(old));
}

// A refusal of the id itself differs from a passing failure: retrying with the same id would fail
// each time and block the queue. The id is dropped and the recording sent under a new one within
// the same flush, which then carries on to the next entry.
TEST_F(PendingUploadsOverHttp, AnIdTheServerRefusesIsDroppedAndTheRecordingUploadedAnew)
{
    // The id noted by an earlier partial upload now belongs to someone else on the server.
    server.seedRow(server.createUser("bob@example.org"), "media",
                   {{"id", "m-taken"},
                    {"kind", "audio"},
                    {"created_at", "2026-01-05T10:00:00.000Z"},
                    {"updated_at", "2026-01-05T10:00:00.000Z"}});
    const auto target = voiceTask();
    const auto next = voiceTask();
    const QString file = recording(QStringLiteral("refused.m4a"));
    storeQueue(Json::array({{{"path", file.toStdString()},
                             {"duration_ms", 1000},
                             {"task", target.id.toStdString()},
                             {"media", "m-taken"}}}));
    await(uploads->add(recording(QStringLiteral("next.m4a")), 500, next.id));

    EXPECT_EQ(flush(), 2);
    // The refused id, the same recording under a new id, and the next recording.
    EXPECT_EQ(uploadRequests(), 3);
    const auto mediaId = task(target.id).mediaId;
    ASSERT_TRUE(mediaId);
    EXPECT_NE(*mediaId, QStringLiteral("m-taken"));
    EXPECT_TRUE(server.row("media", mediaId->toStdString()));
    EXPECT_TRUE(task(next.id).mediaId);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(queue(), Json::array());
}

// Busy answers say nothing about the id, so it must survive them. If it were dropped as in the
// case above, a recording the server already holds could be stored twice.
TEST_F(PendingUploadsOverHttp, ABusyServerDoesNotCostTheNotedId)
{
    const auto target = voiceTask();
    storeQueue(Json::array({{{"path", recording(QStringLiteral("r.m4a")).toStdString()},
                             {"duration_ms", nullptr},
                             {"task", target.id.toStdString()},
                             {"media", "m-lost"}}}));

    for (const int status : {503, 429}) {
        server.respondWith(status, {{"detail", "Try later"}}, {.pathPrefix = "/media/", .times = 1});
        EXPECT_EQ(flush(), 0) << status;
    }
    EXPECT_EQ(queue()[0].value("media", ""), "m-lost");

    EXPECT_EQ(flush(), 1);
    // Two busy answers and the upload that succeeds: a flush does not retry a busy server by
    // itself.
    EXPECT_EQ(uploadRequests(), 3);
    EXPECT_EQ(task(target.id).mediaId, QStringLiteral("m-lost"));
}

TEST_F(PendingUploadsOverHttp, UnreadableStoredQueueFailsAndIsLeftAlone)
{
    // Text that is not JSON, an object where the array should be, and an array holding something
    // other than an entry.
    for (const QString& stored : {QStringLiteral("not json"), QStringLiteral(R"({"path":"a"})"),
                                  QStringLiteral(R"([{"path":"a"},3])")}) {
        SCOPED_TRACE(stored.toStdString());
        await(store->setValue(QString::fromLatin1(PendingUploads::storageKey), stored));

        EXPECT_THROW(flush(), tavrik::media::PendingUploadsError);
        // Add has to fail too: writing a fresh list over text it cannot read would lose the
        // recordings named there.
        EXPECT_THROW(await(uploads->add(recording(QStringLiteral("x.m4a")), 1, QStringLiteral("t"))),
                     tavrik::media::PendingUploadsError);
        EXPECT_EQ(storedQueue(), stored);
    }
    EXPECT_EQ(uploadRequests(), 0);
}

TEST_F(PendingUploadsOverHttp, WindowsOnOneFileNeverUploadTheSameRecordingTwice)
{
    // A second database object on the same file, with its own repository and queue, stands for
    // another window. The two queues share no state in memory, so whatever keeps them apart must
    // go through the file.
    tavrik::db::AppDatabase otherStore(store.path());
    tavrik::repo::Repository otherRepository(otherStore);
    PendingUploads otherUploads(otherStore, *client, otherRepository);
    await(uploads->add(recording(QStringLiteral("one.m4a")), 1000, voiceTask().id));
    await(uploads->add(recording(QStringLiteral("two.m4a")), 1000, voiceTask().id));

    // Both flushes are started before either is awaited, so that they compete for the same
    // entries.
    QFuture<int> here = uploads->flush();
    QFuture<int> there = otherUploads.flush();
    // Which window delivers which recording is left open; only the sum is fixed. The request count
    // shows that no recording was sent by both.
    EXPECT_EQ(await(here) + await(there), 2);
    EXPECT_EQ(uploadRequests(), 2);
    EXPECT_EQ(queue(), Json::array());
    await(otherStore.close());
}
