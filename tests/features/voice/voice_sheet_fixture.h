/*
 * Sets up what the voice tests run in: a Providers container signed in to a local test server,
 * with the recorder, recognizer, timers and clock replaced by fakes. A test steers the fakes
 * through the shared script, the recognizer and the two time sources, then reads the result from
 * the open sheet, the database or the recordings folder. Virtual time moves when a test advances
 * it, and clock and timers are advanced separately. Recorders are made on demand by a factory that
 * remembers the last of each kind.
 */
#pragma once

#include "signed_in_overrides.h"
#include "async.h"
#include "fake_clock.h"
#include "fake_timers.h"
#include "fake_voice.h"
#include "memory_secure_store.h"
#include "providers.h"
#include "test_server/test_server.h"

#include "data/repository/repository_support.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/toast.h"
#include "features/voice/voice_mic_button.h"
#include "features/voice/voice_sheet.h"
#include "platform/sql/table.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavrik::test {

// A microphone that takes its time, as the platform's does: starting and finishing a recording wait until
// the test lets them, and whatever it still owes is cancelled when it goes.
class SlowMicrophone final : public voice::AudioRecorder {
public:
    QFuture<bool> hasPermission() override { return QtFuture::makeReadyFuture(true); }
    // Writes the file at once although the start is still pending, so a test that gives up during
    // the start has a file that must be cleaned away.
    QFuture<void> start(const QString& path) override
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("recording");
        m_starting = std::make_unique<QPromise<void>>();
        m_starting->start();
        return m_starting->future();
    }
    // Nothing in this class finishes the promise, so a stop stays pending until the recorder is
    // destroyed, which cancels the future.
    QFuture<std::optional<QString>> stop() override
    {
        m_stopping = std::make_unique<QPromise<std::optional<QString>>>();
        m_stopping->start();
        return m_stopping->future();
    }
    // Completes at once and leaves the file where it is; removing it is up to the caller.
    QFuture<void> cancel() override { return QtFuture::makeReadyFuture(); }

    // Needs a start that is still pending: m_starting is null before start() and again after this
    // call.
    void letStart()
    {
        m_starting->finish();
        m_starting.reset();
    }

private:
    std::unique_ptr<QPromise<void>> m_starting;
    std::unique_ptr<QPromise<std::optional<QString>>> m_stopping;
};

// A signed-in window's container over the local test server, with the microphone and the recognizer
// replaced by fakes, virtual timers and clock, and recordings written to a folder of the test's own.
class VoiceFixture : public testing::Test {
protected:
    VoiceFixture()
    {
        // A fixed day and hour, so that dates written by a test can be compared with clock.now()
        // whatever day it runs.
        clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        server.start();
        const auto user = server.createSignedInUser("ana@example.org");
        ProviderOverrides overrides =
            test::signedInOverrides(server, user, secureStore, dir.filePath(QStringLiteral("tavrik.db")));
        overrides.timers = &timers;
        overrides.clock = &clock;
        overrides.mediaFolder = dir.filePath(QStringLiteral("media"));
        // Fixes the interface to English, since the tests compare the wording shown on screen.
        overrides.preferredLanguages = [] { return QStringList{QStringLiteral("en")}; };
        // Reads microphoneIsSlow at the moment a recorder is asked for, so a test sets the flag
        // before it opens the view.
        overrides.makeAudioRecorder = [this]() -> std::unique_ptr<voice::AudioRecorder> {
            if (microphoneIsSlow) {
                auto made = std::make_unique<SlowMicrophone>();
                // A plain look at an object whose ownership goes to the caller; the pointer
                // dangles once that recorder is destroyed.
                lastSlowMicrophone = made.get();
                return made;
            }
            auto made = std::make_unique<FakeAudioRecorder>(microphone);
            lastMicrophone = made.get();
            return made;
        };
        overrides.speechRecognizer = &recognizer;
        overrides.recordingsFolder = recordingsFolder();
        appServices = std::make_unique<Providers>(overrides);
        // Waited for here, so that no test begins while the tokens are still loading.
        await(appServices->apiClientProvider.read().loadTokens());
        window.resize(720, 640);
        window.show();
    }
    ~VoiceFixture() override
    {
        // One at a time: a button that goes takes its hold banner with it.
        while (auto* child = window.findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        // Comes after the widgets, which were handed the container by reference. The events still
        // posted are run next, while the server is up.
        appServices.reset();
        drainEvents();
        server.stop();
    }

    QString recordingsFolder() const { return dir.filePath(QStringLiteral("recordings")); }
    // A folder that has not been made yet reads as an empty list, so "no recordings" holds before
    // the first capture too.
    QStringList recordings() const { return QDir(recordingsFolder()).entryList(QDir::Files); }
    repo::Repository& repository() { return appServices->repositoryProvider.read(); }
    void useDeviceEngine() { appServices->settings.setSpeechEngine(domain::SpeechEngine::device); }

    // The main mark takes a second write, because createList is given nothing but the name.
    db::TaskList makeList(const QString& name, bool isMain = false)
    {
        db::TaskList list = await(repository().createList(name));
        if (isMain) {
            list.isMain = true;
            await(repository().updateList(list));
        }
        return list;
    }
    // Ordered by position, so that tests can compare tasks by index.
    std::vector<db::Task> tasksOf(const QString& listId)
    {
        return await(appServices->databaseProvider.read().run([listId](sql::Connection& c) {
            return sql::select<db::TasksTable>(c, QStringLiteral("WHERE list_id = ? ORDER BY position"),
                                               {listId});
        }));
    }
    std::vector<db::Note> notes()
    {
        return await(appServices->databaseProvider.read().run(
            [](sql::Connection& c) { return sql::select<db::NotesTable>(c); }));
    }
    std::optional<db::MediaItem> storedMedia(const QString& id)
    {
        return await(appServices->databaseProvider.read().run(
            [id](sql::Connection& c) { return sql::selectById<db::MediaItemsTable>(c, id); }));
    }
    // The stored queue as raw JSON text, or an empty string when nothing has been stored under the
    // key.
    QString queuedUploads()
    {
        return await(appServices->databaseProvider.read().getValue(
                         QString::fromLatin1(media::PendingUploads::storageKey)))
            .value_or(QString());
    }
    // An audio file of the user's own, as a share would hand it over.
    QString userAudioFile()
    {
        // Lies beside the recordings folder, not in it, so recordings() does not count it. A
        // second call overwrites the same file.
        const QString path = dir.filePath(QStringLiteral("shared.m4a"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shared audio");
        return path;
    }

    ui::VoiceSheet* open(const ui::VoiceTarget& target)
    {
        ui::showVoiceSheet(&window, *appServices, target);
        return sheet();
    }
    // Null when no sheet is open. The sheet is looked up anew at each call, so no test holds on to
    // one that has closed.
    ui::VoiceSheet* sheet() { return ui::openVoiceSheet(&window); }
    // Waits for the sheet to go but does not close it; false means that it was still open when the
    // wait ran out.
    bool sheetClosed()
    {
        return waitUntil([this] { return ui::BottomSheet::openOver(&window) == nullptr; });
    }
    bool reachesStage(ui::VoiceStage stage)
    {
        return waitUntil([this, stage] { return sheet() && sheet()->controller().stage() == stage; });
    }
    QString toastText()
    {
        ui::Toast* toast = ui::Toast::current(&window);
        return toast ? toast->text() : QString();
    }
    // Records for that long through the sheet's microphone and stops.
    void recordFor(int seconds)
    {
        sheet()->micButton()->click();
        ASSERT_TRUE(reachesStage(ui::VoiceStage::recording));
        // Clock first, then timers, as the ticks read the time. recordFor(2) ends as a duration of
        // 2000 ms.
        clock.advanceSecs(seconds);
        timers.advance(std::chrono::seconds(seconds));
        // Returns right after the stop; the upload or the failure that follows is for the caller
        // to wait for.
        sheet()->micButton()->click();
    }

    // Declared before the members that keep files in it, so it is destroyed after them.
    QTemporaryDir dir;
    testserver::TestServer server;
    MemorySecureStore secureStore;
    FakeClock clock;
    FakeTimerFactory timers;
    // Shared with the recorders, so a change made by a test also reaches one that already exists.
    std::shared_ptr<FakeAudioRecorder::Script> microphone = std::make_shared<FakeAudioRecorder::Script>();
    // The platform recorder made last; it lives as long as the view that asked for it.
    FakeAudioRecorder* lastMicrophone = nullptr;
    // Views made from now on get a SlowMicrophone.
    bool microphoneIsSlow = false;
    SlowMicrophone* lastSlowMicrophone = nullptr;
    FakeSpeechRecognizer recognizer;
    std::unique_ptr<Providers> appServices;
    QWidget window;
};

} // namespace tavrik::test
