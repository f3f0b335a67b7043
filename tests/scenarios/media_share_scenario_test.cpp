// A recording shared with the program and filed as a note, and a voice task played from the search
// results, on the platform's sound output faked.
#include "../features/media/media_fakes.h"
#include "scenario_fixture.h"

#include "features/media/media_player.h"
#include "features/search/search_results_model.h"
#include "features/search/search_results_view.h"
#include "features/search/search_screen.h"
#include "features/share_intake/share_choice_row.h"
#include "features/share_intake/share_intent_listener.h"
#include "features/share_intake/share_screen.h"
#include "features/shared/toast.h"
#include "features/voice/voice_sheet.h"
#include "platform/sql/table.h"
#include "platform/uuid.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace tavrik::ui {
namespace {

// A second of silence as a WAV file: 8 kHz, 16-bit, mono.
QByteArray silentWav()
{
    // 8000 samples at 8000 a second make the one second. Each takes 2 bytes, so the data is 16000
    // bytes and the whole file, with its 44 header bytes, 16044.
    const quint32 samples = 8000;
    QByteArray wav;
    // WAV numbers are little-endian, so the low byte goes first: 8000, which is 0x1F40, is written
    // as 40 1F 00 00.
    const auto add32 = [&wav](quint32 value) {
        for (int shift = 0; shift < 32; shift += 8)
            wav.append(char((value >> shift) & 0xFF));
    };
    const auto add16 = [&wav](quint16 value) {
        wav.append(char(value & 0xFF));
        wav.append(char(value >> 8));
    };
    wav.append("RIFF");
    // The RIFF size leaves out the 8 bytes of the tag and the size itself: 36 more header bytes
    // and 16000 of data give 16036.
    add32(36 + samples * 2);
    wav.append("WAVEfmt ");
    // The format chunk is 16 bytes long: PCM, one channel, the sample rate, the bytes per second
    // (8000 * 2 = 16000), the bytes per sample frame and the bits per sample.
    add32(16);
    add16(1);
    add16(1);
    add32(8000);
    add32(16000);
    add16(2);
    add16(16);
    wav.append("data");
    add32(samples * 2);
    wav.append(QByteArray(int(samples * 2), '\0'));
    return wav;
}

// Signs in on a window whose audio players are fakes, and keeps a pointer to each fake so that a
// test can switch its sound output off while the program owns the player.
class MediaShareScenarioTest : public ScenarioFixture {
protected:
    // The base is built before `outputs`, so the factory may run only once this constructor has
    // finished; until then there is no vector to add to.
    MediaShareScenarioTest()
        : ScenarioFixture(test::ShellOptions{.makeAudioPlayer = [this] {
            auto made = std::make_unique<test::FakeAudioPlayer>();
            // Ownership goes to the caller with the returned pointer. The one kept here is only
            // good while that player lives.
            outputs.push_back(made.get());
            return made;
        }})
    {
    }

    void startSignedIn()
    {
        startAsMain();
        ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
        ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    }
    // Returns the full path inside the temporary folder. The file closes as the function returns,
    // so its bytes are written out before the caller uses the path. It checks with EXPECT because
    // ASSERT needs a function that returns void.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    bool stackHolds(const QString& path)
    {
        for (const RouteMatch& page : router().stack())
            if (page.path == path)
                return true;
        return false;
    }

    QTemporaryDir folder;
    // The sound outputs of the window's players.
    std::vector<test::FakeAudioPlayer*> outputs;
};

TEST_F(MediaShareScenarioTest, ARecordingSharedAsANoteOpensTheNoteAndTheSharePageIsGone)
{
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    // Queued before the recording is shared, so that the answer is waiting when the transcription
    // is asked for.
    server.queueTranscription("done", "Water the plants on Friday");
    // As main hands a start's arguments to the listener.
    const ShareIntentListener listener(openShareScreen(*appServices));
    listener.deliverArguments({writeFile(QStringLiteral("memo.wav"), silentWav())});
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/share"; }));
    // A QPointer turns null when the page is destroyed, which is how the test later sees that the
    // share page is gone and not just covered.
    QPointer<ShareScreen> share = qobject_cast<ShareScreen*>(router().currentPage());
    ASSERT_TRUE(share);
    // The note choice is expected as the last row; the label check stops the test before it files
    // the recording some other way.
    ShareChoiceRow* asNote = share->choices().back();
    ASSERT_EQ(asNote->label(), u"Add as a note");
    ASSERT_TRUE(click(asNote));

    VoiceSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            sheet = shownWidget<VoiceSheet>();
            return sheet && sheet->controller().stage() == VoiceStage::review;
        },
        30000));
    ASSERT_TRUE(click(sheet->saveButton()));
    ASSERT_TRUE(test::waitUntil([] { return !shownWidget<VoiceSheet>(); }));
    test::drainEvents();

    EXPECT_TRUE(router().currentPath().startsWith(u"/note/")) << router().currentPath().toStdString();
    EXPECT_FALSE(stackHolds(QStringLiteral("/share"))) << "the share page left itself, not the note";
    EXPECT_FALSE(share) << "nothing is left to file the recording again";
    // "/note/" is 6 characters long, so what follows is the note's id.
    const QString noteId = router().currentPath().mid(6);
    const std::vector<db::Note> notes = test::await(appServices->databaseProvider.read().run(
        [](sql::Connection& c) { return sql::select<db::NotesTable>(c); }));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, noteId);
    EXPECT_EQ(notes[0].body, u"Water the plants on Friday");

    // Back from the note is where the user was before sharing.
    router().pop();
    EXPECT_EQ(router().currentPath(), u"/");
}

TEST_F(MediaShareScenarioTest, AVoiceTaskFoundBySearchPlaysFromItsRowAndSaysWhenThereIsNoSoundOutput)
{
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    repo::Repository& repository = appServices->repositoryProvider.read();
    // The upload's answer is stored as a local media row first, because the task below refers to
    // that row's id. The bytes need not be real audio, as the player's output is faked.
    const Json uploaded = test::await(appServices->apiClientProvider.read().uploadMedia(
        writeFile(QStringLiteral("plumber.m4a"), "recorded words"), QStringLiteral("audio"), newUuidV4()));
    const db::MediaItem media = test::await(repository.upsertMedia(uploaded));
    const std::optional<db::TaskList> main = test::await(repository.mainList());
    ASSERT_TRUE(main);
    test::await(appServices->write([&](repo::Repository& r) {
        return r.createTask(main->id, QStringLiteral("Call the plumber"),
                            {.type = QStringLiteral("voice"), .mediaId = media.id});
    }));

    router().push(QStringLiteral("/search"));
    SearchScreen* search = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (search = shownWidget<SearchScreen>()) != nullptr; }));
    ASSERT_TRUE(click(search->input()));
    QTest::keyClicks(search->input(), QStringLiteral("plumber"));
    SearchResultsView* results = search->resultsView();
    int row = -1;
    ASSERT_TRUE(test::waitUntil([&] {
        // The task is looked up by its media id on each pass, since the id given by createTask was
        // not kept.
        row = results->resultsModel().rowOf(SearchResultsModel::RowKind::task, [&] {
            for (const db::Task& task : test::await(repository.allTasks()))
                if (task.mediaId == media.id)
                    return task.id;
            return QString();
        }());
        return row >= 0;
    }));
    // The play button is a rectangle in the row and not a widget of its own, so the click goes to
    // the viewport at its centre.
    ASSERT_TRUE(click(results->viewport(), results->taskGeometry(row).playButton.center()));
    MediaPlayer& player = appServices->mediaPlayer();
    ASSERT_TRUE(test::waitUntil([&] { return player.currentId() == media.id; }));
    EXPECT_EQ(player.title(), u"Call the plumber");
    EXPECT_EQ(router().currentPath(), u"/search") << "the row's editor did not open";
    EXPECT_FALSE(shownWidget<QDialog>());

    // Without a sound output, the same button says why nothing plays.
    player.stop();
    // Reaches every output made so far, whichever of them the player uses next.
    for (test::FakeAudioPlayer* output : outputs)
        output->outputs = false;
    // The now-playing bar has gone and the results stand where it was.
    test::drainEvents();
    // The button's place is asked for again, because the rows may have moved when the bar went.
    ASSERT_TRUE(click(results->viewport(), results->taskGeometry(row).playButton.center()));
    Toast* toast = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (toast = Toast::current(results)) != nullptr; }));
    EXPECT_EQ(toast->text(), u"No sound output was found. Connect speakers or headphones.");
    EXPECT_EQ(player.currentId(), std::nullopt);
}

} // namespace
} // namespace tavrik::ui
