/*
 * Starts the application over a database file that an earlier run wrote, and checks that the
 * services of the start did their work. A test stores a sign-in if it needs one, then calls
 * leaveEarlierRun, which fills the file with the clock at yesterday evening and moves it to this
 * morning, and only then starts the application. Results are read from the container, the fake
 * notification service and the requests the test server received. Each StartCheck pairs what a
 * service needs with the proof that it ran, so one list serves the signed-in start, where every
 * proof must hold, and the signed-out one, where none may.
 */
#include "main_start_fixture.h"

#include "data/domain/reminder_ids.h"
#include "data/media/pending_upload.h"
#include "data/media/pending_uploads.h"
#include "data/media/private_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace tavrik::ui {
namespace {

// What an earlier run of the application left in the file, written over a connection of its own.
struct EarlierRun {
    // The store and repository are locals of leaveEarlierRun, so an arrange function keeps the ids
    // it needs in the fixture or the test, never the run itself.
    db::AppDatabase& store;
    repo::Repository& repository;
    db::TaskList mainList;
    db::TaskList errands;
};

// One thing that start-up runs: what the earlier run leaves for it, and whether it has run since.
struct StartCheck {
    const char* name;
    // May be empty, as for a check that builds on what another one arranged; leaveEarlierRun then
    // skips it.
    std::function<void(EarlierRun& run)> arrange;
    // Polled until it holds, so it must bear being called many times. Left empty in the lists of
    // tests that do their own checking and do not call it.
    std::function<bool()> ran;
};

// The main window started as main starts it: the real container with only the platform replaced
// (notifications, secure storage, clock, timers, server, file), over the store that yesterday's run
// left.
class AppStartTest : public MainStartFixture {
protected:
    // What start-up runs when signed in, one entry per service; a service added to the start hook
    // adds its entry here.
    std::vector<StartCheck> startChecks()
    {
        // The order counts: arrange functions run from first to last, and the check of the sync
        // looks up the task that the rollover's entry created.
        return {
            {"the day rollover carries yesterday's open task to today",
             [this](EarlierRun& run) {
                 carriedId =
                     test::await(run.repository.createTask(run.mainList.id, QStringLiteral("Call the bank"),
                                                           {.scheduledDate = day(-1)}))
                         .id;
             },
             [this] {
                 const db::Task carried = task(carriedId);
                 // The task moves to today and remembers where it came from: planned for day(-1),
                 // it must now have day(0) as its date and day(-1) as carriedSince.
                 return carried.scheduledDate == day(0) && carried.carriedSince == day(-1);
             }},
            {"one sync sends what the rollover changed",
             {},
             [this] {
                 // The server must hold today's date after a single POST and a single GET. A sync
                 // that ran before the rollover would have sent yesterday's date and needed a
                 // second POST to correct it.
                 const auto row = server.row("task", carriedId.toStdString());
                 return row && row->value("scheduled_date", "") == repo::isoDate(day(0)).toStdString() &&
                        requests("POST", "/sync/") == 1 && requests("GET", "/sync/") == 1;
             }},
            {"task reminders are armed",
             [this](EarlierRun& run) {
                 db::Task reminded =
                     test::await(run.repository.createTask(run.errands.id, QStringLiteral("Pay rent")));
                 // Six in the evening, ten hours after the start that leaveEarlierRun sets, so the
                 // reminder is still ahead and not overdue.
                 reminded.reminderAt = day(0).addSecs(18 * 3600);
                 test::await(run.repository.updateTask(reminded));
                 remindedTaskId = reminded.id;
             },
             [this] { return notifications.scheduled.contains(domain::taskReminderId(remindedTaskId)); }},
            {"note reminders are armed",
             [this](EarlierRun& run) {
                 db::Note note = test::await(run.repository.createNote(QStringLiteral("Dentist")));
                 note.reminderAt = day(0).addSecs(17 * 3600);
                 test::await(run.repository.updateNote(note));
                 remindedNoteId = note.id;
             },
             [this] {
                 const auto found = notifications.scheduled.find(domain::noteReminderId(remindedNoteId));
                 // The payload is checked along with the id, because the note's page is found from
                 // it when the reminder is tapped.
                 return found != notifications.scheduled.end() &&
                        found->second.notification.payload == remindedNoteId;
             }},
            {"the work day and its review are armed",
             [](EarlierRun& run) {
                 // Lists all seven weekdays, so today is a working day whatever date the clock
                 // shows.
                 test::await(run.store.setValue(QStringLiteral("work_schedule"),
                                                QStringLiteral("1|9:0|1,2,3,4,5,6,7|18:0|1|0")));
             },
             [this] {
                 const int weekday = day(0).date().dayOfWeek();
                 // Both reminders have an id for each weekday, so today's weekday is enough to
                 // look them up.
                 return notifications.scheduled.contains(domain::workdayReminderId(weekday)) &&
                        notifications.scheduled.contains(domain::reviewReminderId(weekday));
             }},
            {"recordings waiting for upload go up after the sync",
             [this](EarlierRun& run) {
                 queueRecording(run);
                 // The server's answer is prepared before the start, since the upload follows
                 // without a further step by the test.
                 server.queueTranscription("done", "Water the plants");
             },
             [this] {
                 const db::Task voice = task(voiceTaskId);
                 const auto queue = test::await(appServices->databaseProvider.read().getValue(
                     QString::fromLatin1(media::PendingUploads::storageKey)));
                 // Three traces of a complete upload: the task has its media, the transcribed text
                 // has replaced the placeholder title, and the queue in the store is empty again.
                 return voice.mediaId && voice.title == u"Water the plants" &&
                        media::parsePendingUploads(queue).empty();
             }},
        };
    }

    // A recording made offline, queued for its voice task.
    void queueRecording(EarlierRun& run)
    {
        const QString path = recordings.filePath(QStringLiteral("voice_1.m4a"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF voice bytes");
        // Created before the queue entry, which ties the file to this task's id. The placeholder
        // title is what the transcription later replaces.
        voiceTaskId =
            test::await(run.repository.createTask(
                            run.errands.id, QString::fromLatin1(media::PendingUploads::placeholderTitle),
                            {.type = QStringLiteral("voice")}))
                .id;
        test::await(run.store.setValue(
            QString::fromLatin1(media::PendingUploads::storageKey),
            media::pendingUploadsText({media::PendingUpload::recording(path, 1000, voiceTaskId)})));
    }

    // Today at midnight, or that many days from it.
    QDateTime day(int offset) const { return QDateTime(today.addDays(offset), QTime(0, 0)); }

    void leaveEarlierRun(const std::vector<StartCheck>& checks)
    {
        // Eight in the evening of yesterday. The repository takes its time from this clock, so
        // what it writes now dates from the day before the start.
        clock.set(day(-1).addSecs(20 * 3600));
        {
            // This connection lives in a block of its own and is closed before the block ends, so
            // the application later opens the file with no other connection on it.
            db::AppDatabase store(dir.filePath(QStringLiteral("tavrik.db")));
            repo::Repository repository(store, clock);
            EarlierRun run{store, repository, test::await(repository.createList(QStringLiteral("Today"))),
                           test::await(repository.createList(QStringLiteral("Errands")))};
            run.mainList.isMain = true;
            test::await(repository.updateList(run.mainList));
            // With yesterday as the last rollover, one is due as soon as the clock shows today.
            test::await(store.setValue(QStringLiteral("last_rollover_date"), repo::isoDate(day(-1))));
            for (const StartCheck& check : checks) {
                if (check.arrange)
                    check.arrange(run);
            }
            test::await(store.close());
        }
        // Eight in the morning of today. Reminders that the tests set for later hours of day(0)
        // are therefore still to come.
        clock.set(day(0).addSecs(8 * 3600));
    }

    void start()
    {
        // Runs the start steps with a function that builds the window when they ask for it. The
        // window is kept in root, so it lives on after this function returns.
        test::await(startMainWindow(startStepsOf(*appServices,
                                                 [this](bool autostart) {
                                                     root = std::make_unique<TavrikApp>(
                                                         *appServices, autostart, brightness);
                                                 }),
                                    {}));
    }

    // Lets virtual time pass, on the clock and on the timers alike.
    void pass(std::chrono::seconds span)
    {
        // Both move by the same span. If only the timers moved, work that falls due would still
        // read the old time from the clock.
        clock.advanceSecs(span.count());
        timers.advance(span);
    }

    db::Task task(const QString& id)
    {
        // The id has to name a stored task, as the result is dereferenced at once.
        return *test::await(appServices->repositoryProvider.read().getTask(id));
    }
    int requests(const std::string& method, const std::string& route) const
    {
        // Taken once into a local, so that begin and end belong to the same list.
        const auto all = server.requests();
        return int(std::count_if(all.begin(), all.end(), [&](const auto& request) {
            return request.method == method && request.route == route;
        }));
    }

    // Read when the fixture is made, before leaveEarlierRun moves the clock, so day() means the
    // same date throughout a test.
    const QDate today = clock.now().date();
    QTemporaryDir recordings;
    // These ids are filled in by the arrange functions and read by the checks after the start.
    QString carriedId;
    QString remindedTaskId;
    QString remindedNoteId;
    QString voiceTaskId;
};

TEST_F(AppStartTest, SignedInStartRunsEachOfItsServices)
{
    const std::vector<StartCheck> checks = startChecks();
    storeSignIn();
    leaveEarlierRun(checks);
    start();
    // The checks are waited for one after another, but each wait runs the same event loop, so
    // later services go on working during the earlier waits.
    for (const StartCheck& check : checks)
        EXPECT_TRUE(test::waitUntil(check.ran)) << check.name;
}

TEST_F(AppStartTest, ARecordingWhoseUploadFailedIsCountedInsteadOfSynced)
{
    storeSignIn();
    leaveEarlierRun(
        {{"a recording waiting for upload", [this](EarlierRun& run) { queueRecording(run); }, {}}});
    // Only POST requests under /media/ are refused. The sync itself still gets through, so the
    // waiting recording alone keeps the state from becoming synced.
    server.respondWith(503, {{"detail", "Down for maintenance"}},
                       {.pathPrefix = "/media/", .method = "POST"});
    start();
    sync::SyncService& service = appServices->syncServiceProvider.read();
    ASSERT_TRUE(test::waitUntil([&] { return service.state() == sync::SyncState::recordingsWaiting; }));
    EXPECT_EQ(service.queuedRecordings(), 1);

    server.clearFaults();
    // The answer is queued before the sync, because the sync also tries the waiting upload again
    // and then needs a transcription to finish it.
    server.queueTranscription("done", "Water the plants");
    test::await(service.sync());
    EXPECT_EQ(service.state(), sync::SyncState::synced);
    EXPECT_EQ(service.queuedRecordings(), 0);
}

TEST_F(AppStartTest, SignedOutStartRunsNoneOfThem)
{
    const std::vector<StartCheck> checks = startChecks();
    // The same work is left as for the signed-in start, so a service that ran in spite of the
    // missing session would find something to do and be noticed.
    leaveEarlierRun(checks);
    start();
    // There is no event to wait for when nothing should happen, so the pending events are run once
    // and each check is asked a single time.
    test::drainEvents();
    for (const StartCheck& check : checks)
        EXPECT_FALSE(check.ran()) << check.name;
}

TEST_F(AppStartTest, MadeWhileTheApplicationIsActiveTheFirstReturnToItIsAResume)
{
    // As after a sign-in: the application has been in front all along.
    QWidget front;
    // A real window brings the application to the front before the lifecycle exists. Were the
    // application not yet active, the first activation would count as the start and not as a
    // return.
    front.show();
    front.activateWindow();
    ASSERT_TRUE(test::waitUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    storeSignIn();
    startAsMain();
    AppLifecycle& lifecycle = appServices->appLifecycleProvider().read();
    // Asked once with the answer dropped, so that what the start left behind cannot account for
    // the answer expected below.
    lifecycle.syncCoversFocus();
    // The signals are emitted by hand; the window in front stays active, and the test does not
    // depend on the platform reporting a change.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(lifecycle.syncCoversFocus()) << "the return ran the resume, which syncs";
}

TEST_F(AppStartTest, RecordingsThatNoQueuedUploadNamesAreRemovedAtStart)
{
    const QDir folder(appServices->recordingsFolder());
    // Made as the recorder makes it: a folder that others may enter is not tidied.
    media::makePrivateFolder(folder.path());
    const QString queued = folder.filePath(QStringLiteral("voice_1.m4a"));
    const QString left = folder.filePath(QStringLiteral("voice_2.m4a"));
    // Both files are made alike, so the entry in the upload queue is the only thing that tells
    // them apart.
    for (const QString& path : {queued, left}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF voice bytes");
    }
    leaveEarlierRun(
        {{"a recording waits for its upload, another was left by a closed sheet",
          [&](EarlierRun& run) {
              const QString taskId =
                  test::await(
                      run.repository.createTask(run.errands.id,
                                                QString::fromLatin1(media::PendingUploads::placeholderTitle),
                                                {.type = QStringLiteral("voice")}))
                      .id;
              test::await(run.store.setValue(
                  QString::fromLatin1(media::PendingUploads::storageKey),
                  media::pendingUploadsText({media::PendingUpload::recording(queued, 1000, taskId)})));
          },
          {}}});
    // No sign-in is stored here: the tidying belongs to a signed-out start as well.
    start();
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(left); }));
    // Looked at only after the other file is gone, when the tidying has demonstrably been at work;
    // before that, the file's presence would prove nothing.
    EXPECT_TRUE(QFile::exists(queued));
}

TEST_F(AppStartTest, StartedAsMainAReminderDueAMinuteLaterIsDelivered)
{
    storeSignIn();
    QString taskId;
    leaveEarlierRun({{"a task due a minute after the start",
                      [&](EarlierRun& run) {
                          db::Task reminded = test::await(
                              run.repository.createTask(run.errands.id, QStringLiteral("Call the bank")));
                          // One minute past eight, with the start at eight sharp.
                          reminded.reminderAt = day(0).addSecs(8 * 3600 + 60);
                          test::await(run.repository.updateTask(reminded));
                          taskId = reminded.id;
                      },
                      {}}});
    startAsMain();
    ASSERT_TRUE(
        test::waitUntil([&] { return notifications.scheduled.contains(domain::taskReminderId(taskId)); }));

    // Sixty-one seconds take the clock to 08:01:01, one second past the due time.
    pass(std::chrono::seconds(61));
    notifications.deliverDue();
    ASSERT_EQ(notifications.shown.size(), 1u);
    EXPECT_EQ(notifications.shown[0].payload, QStringLiteral("task:") + taskId);
    EXPECT_EQ(notifications.shown[0].title, QStringLiteral("Call the bank"));
}

// The window regains focus when the user comes back to the application; the application's return and
// the window's focus may be reported in either order.
class ReturnOfFocusTest : public AppStartTest, public ::testing::WithParamInterface<bool> {
protected:
    void focusWindow()
    {
        // Sent straight to the window and handled before sendEvent returns, so the order of focus
        // and return is fixed by the test and needs no real change of focus.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(root.get(), &activate);
    }
    // Lets the debounced syncs fall due and waits for the runs they start.
    void settle()
    {
        // Several rounds, because a run may itself cause another debounced sync. Each round moves
        // virtual time by three seconds and then waits until no sync is running, nine seconds in
        // all.
        for (int round = 0; round < 3; ++round) {
            pass(std::chrono::seconds(3));
            ASSERT_TRUE(test::waitUntil(
                [&] { return appServices->syncServiceProvider.read().state() != sync::SyncState::syncing; }));
        }
        test::drainEvents();
    }
};

TEST_P(ReturnOfFocusTest, SyncsOnceAndArmsAgainOnlyWhatChanged)
{
    // True means that the window's focus is reported before the application's return, false after
    // it.
    const bool focusFirst = GetParam();
    storeSignIn();
    QString movedId;
    QString keptId;
    leaveEarlierRun({{"two tasks with reminders later today",
                      [&](EarlierRun& run) {
                          // Each tuple carries the address of the variable that receives the new
                          // id, so both tasks go through the same lines.
                          for (auto [title, hour, id] : {std::tuple{"Call the bank", 11, &movedId},
                                                         std::tuple{"Water the plants", 12, &keptId}}) {
                              db::Task reminded = test::await(
                                  run.repository.createTask(run.errands.id, QString::fromUtf8(title)));
                              reminded.reminderAt = day(0).addSecs(hour * 3600);
                              test::await(run.repository.updateTask(reminded));
                              *id = reminded.id;
                          }
                      },
                      {}}});
    startAsMain();
    ASSERT_TRUE(test::waitUntil([&] {
        return appServices->desktopProvider.value() != nullptr &&
               notifications.scheduled.contains(domain::taskReminderId(movedId)) &&
               notifications.scheduled.contains(domain::taskReminderId(keptId));
    }));
    // The syncs of the start have to be over before the counts are taken, or they would be added
    // to those of the return.
    settle();
    // Counts taken before the return; the checks below compare with these and not with fixed
    // numbers, as the start has already synced and armed reminders.
    const int syncs = requests("GET", "/sync/");
    const int handedOver = notifications.scheduleCount;
    const std::size_t cancelled = notifications.cancelled.size();

    // Meanwhile, one reminder moved in the store.
    db::Task moved = task(movedId);
    // From eleven o'clock to three in the afternoon, while the other task keeps its reminder at
    // twelve.
    moved.reminderAt = day(0).addSecs(15 * 3600);
    test::await(appServices->repositoryProvider.read().updateTask(moved));

    AppLifecycle& lifecycle = appServices->appLifecycleProvider().read();
    // The first activation stands for the start, so the return under test is the second one, after
    // the step to inactive.
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationActive);
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationInactive);
    if (focusFirst)
        focusWindow();
    lifecycle.didChangeAppLifecycleState(Qt::ApplicationActive);
    if (!focusFirst)
        focusWindow();
    // Waits for the new time and not for the id, which has been in the map since the start with
    // the old time.
    ASSERT_TRUE(test::waitUntil(
        [&] { return notifications.scheduled.at(domain::taskReminderId(movedId)).at == *moved.reminderAt; }));
    settle();

    // Both the return and the focus call for a sync, yet only one request may come of them, in
    // either order.
    EXPECT_EQ(requests("GET", "/sync/"), syncs + 1);
    EXPECT_EQ(notifications.scheduleCount, handedOver + 1) << "only the moved reminder";
    // The moved reminder is handed over again under its own id, which replaces the old entry
    // without cancelling it first.
    EXPECT_EQ(notifications.cancelled.size(), cancelled);

    // A later move of focus between the application's own windows syncs by itself.
    focusWindow();
    // No return accompanies this focus, so no other sync covers it and it brings a request of its
    // own: two more than before the return.
    settle();
    EXPECT_EQ(requests("GET", "/sync/"), syncs + 2);
}

// Runs the test twice, with false and with true.
INSTANTIATE_TEST_SUITE_P(EitherOrder, ReturnOfFocusTest, ::testing::Bool());

} // namespace
} // namespace tavrik::ui
