// The real microphone and the local server's real transcription, hearing espeak-ng through a virtual
// microphone: only the clock and the timers the application owns are virtual.
#include "hang_guard.h"
#include "scenario_fixture.h"
#include "share_hand_over.h"
#include "virtual_microphone.h"

#include "features/home/lists_section.h"
#include "features/home/main_section.h"
#include "features/shared/section_bar.h"
#include "features/shared/toast.h"
#include "features/project_tasks/project_update_dialog.h"
#include "features/projects/project_screen.h"
#include "features/shell/shell_tabs.h"
#include "features/voice/hold_to_record.h"
#include "features/voice/voice_sheet.h"
#include "platform/sql/table.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTemporaryDir>

namespace tavrik::ui {
namespace {

class VoiceScenarioTest : public ScenarioFixture {
protected:
    void SetUp() override
    {
        const QString failure = test::VirtualMicrophone::instance().failure();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    test::VirtualMicrophone& microphone() { return test::VirtualMicrophone::instance(); }

    // Holds the microphone button as a user does, speaks while it records, and lets go.
    void holdAndSay(QAbstractButton* button, const QString& words)
    {
        ASSERT_TRUE(button && button->isVisible());
        auto* hold = button->findChild<HoldToRecord*>();
        ASSERT_TRUE(hold);
        ASSERT_TRUE(test::waitUntil([&] { return hold->target().has_value(); }));
        const QPoint at = button->rect().center();
        QTest::mousePress(button, Qt::LeftButton, {}, at);
        timers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
        ASSERT_TRUE(test::waitUntil([&] { return hold->isRecording(); }, 10000));
        microphone().say(words);
        ASSERT_TRUE(microphone().waitSpoken());
        // The application measures the hold on its own clock: it lasted as long as the speech.
        clock.advanceSecs(3);
        timers.advance(std::chrono::seconds(3));
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
    }

    // The server's recognizer hears the whole recording before the upload is answered, which a loaded
    // machine can take most of a minute for.
    static constexpr int recognizerMs = 60000;

    // The voice sheet that a released hold opens, once it has the server's transcript or its error.
    VoiceSheet* sheetAfterUpload()
    {
        VoiceSheet* sheet = nullptr;
        test::waitUntil(
            [&] {
                sheet = shownWidget<VoiceSheet>();
                return sheet &&
                       (sheet->controller().stage() == VoiceStage::review ||
                        (sheet->controller().stage() == VoiceStage::idle && sheet->controller().error()));
            },
            recognizerMs);
        return sheet;
    }
    bool sheetClosed()
    {
        return test::waitUntil([] { return !shownWidget<VoiceSheet>(); });
    }

    // Holds the microphone button and lets go once the toast says why no recording started.
    void holdWithoutRecording(QAbstractButton* button)
    {
        auto* hold = button->findChild<HoldToRecord*>();
        ASSERT_TRUE(hold);
        ASSERT_TRUE(test::waitUntil([&] { return hold->target().has_value(); }));
        const QPoint at = button->rect().center();
        QTest::mousePress(button, Qt::LeftButton, {}, at);
        timers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
        Toast* toast = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (toast = Toast::current(button)) != nullptr; }, 10000));
        EXPECT_TRUE(toast->text().startsWith(u"The microphone could not start: "))
            << toast->text().toStdString();
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
        EXPECT_FALSE(hold->isRecording());
        EXPECT_FALSE(shownWidget<VoiceSheet>());
        toast->dismiss();
    }

    // Makes the store refuse to write a task with that title, or write it again.
    void refuseTask(const QString& title, bool refuse)
    {
        test::await(appServices->databaseProvider.read().run([title, refuse](sql::Connection& c) {
            // A trigger takes no bound values; the title is the test's own.
            c.exec(refuse ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tasks WHEN NEW.title = "
                                           "'%1' BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                .arg(title)
                          : QStringLiteral("DROP TRIGGER refuse"));
        }));
    }

    void replaceText(QPlainTextEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    std::vector<db::Task> tasks() { return test::await(appServices->repositoryProvider.read().allTasks()); }
    std::vector<db::Note> notes()
    {
        return test::await(appServices->databaseProvider.read().run(
            [](sql::Connection& c) { return sql::select<db::NotesTable>(c); }));
    }
    std::vector<db::ProjectUpdate> updates()
    {
        return test::await(appServices->databaseProvider.read().run(
            [](sql::Connection& c) { return sql::select<db::ProjectUpdatesTable>(c); }));
    }
    std::optional<Json> serverRow(const char* entity, const QString& id)
    {
        return server.row(entity, id.toStdString());
    }
    static bool carriesMedia(const std::optional<Json>& row, const std::optional<QString>& mediaId)
    {
        return row && mediaId && (*row)["media"] == mediaId->toStdString();
    }
    // Lets sync run until the condition on the server holds.
    bool serverHas(const std::function<bool()>& condition)
    {
        timers.advance(std::chrono::seconds(60));
        return waitWhileTimePasses([&] { return syncState() == sync::SyncState::synced && condition(); });
    }

    void shareImageThroughASecondStart()
    {
        QTemporaryDir pictures;
        HandedOverShare handed;
        ASSERT_NO_FATAL_FAILURE(shareAnImageThroughASecondStart(*appServices, pictures, handed));
        ShareScreen* share = handed.screen;
        ShareChoiceRow* mainList = handed.mainList;
        const QPointer<QLabel> error = share->errorLabel();
        ASSERT_TRUE(click(mainList));
        // The page is left once the image is uploaded.
        ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() != u"/share"; }, test::hangGuardMs))
            << (error ? error->text().toStdString() : std::string());
    }
};

TEST_F(VoiceScenarioTest, SpokenTasksNotesAndUpdatesReachTheServerAndARecordingWaitsOutAnOutage)
{
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());

    // Where the recordings go a file stands in the way: the hold says why nothing was recorded.
    auto* home = shownWidget<MainSection>();
    ASSERT_TRUE(home);
    const QString recordings = dir.filePath(QStringLiteral("recordings"));
    {
        QFile blocking(recordings);
        ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    }
    ASSERT_NO_FATAL_FAILURE(holdWithoutRecording(home->voiceButton()));
    ASSERT_TRUE(QFile::remove(recordings));

    // Hold the home screen's microphone and speak; the server's transcript is reviewed in the sheet.
    ASSERT_NO_FATAL_FAILURE(holdAndSay(
        home->voiceButton(),
        QStringLiteral(
            "buy milk and call the plumber and water the plants one two three four five six seven")));
    VoiceSheet* sheet = sheetAfterUpload();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->controller().stage(), VoiceStage::review)
        << sheet->controller().error().value_or("").toStdString();
    EXPECT_FALSE(sheet->transcriptEdit()->toPlainText().trimmed().isEmpty()) << "a transcript arrived";
    ASSERT_TRUE(sheet->controller().recordingPath());
    EXPECT_TRUE(sheet->controller().recordingPath()->startsWith(dir.path() + u'/'))
        << "no other test process records into the same file";
    const std::optional<QString> firstMedia = sheet->controller().mediaId();
    ASSERT_TRUE(firstMedia);
    // The recognizer hears espeak-ng loosely: the user corrects the words before extracting.
    replaceText(sheet->transcriptEdit(),
                QStringLiteral("buy milk and call the plumber and water the plants"));
    ASSERT_TRUE(click(sheet->extractButton()));
    // Once they are laid out, the user unticks the third.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto boxes = sheet->taskBoxes();
        return sheet->controller().stage() == VoiceStage::review && boxes.size() == 3 &&
               boxes[2]->geometry().top() > boxes[0]->geometry().top();
    }));
    QCheckBox* third = sheet->taskBoxes()[2];
    ASSERT_TRUE(third->isVisible() && third->isChecked());
    third->setFocus(Qt::TabFocusReason);
    QTest::keyClick(third, Qt::Key_Space);
    ASSERT_EQ(sheet->controller().ticked().size(), 2);
    // The store refuses the second task the first time, as a full disk would; saving again writes each
    // task once.
    refuseTask(QStringLiteral("Call the plumber"), true);
    ASSERT_TRUE(click(sheet->saveButton()));
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->controller().isSaving(); }));
    ASSERT_EQ(shownWidget<VoiceSheet>(), sheet) << "the sheet stays open with its ticks";
    refuseTask(QStringLiteral("Call the plumber"), false);
    ASSERT_TRUE(click(sheet->saveButton()));
    ASSERT_TRUE(sheetClosed());

    // A voice note from the lists' microphone.
    ASSERT_TRUE(chooseTab(tabs::lists));
    auto* lists = shownWidget<ListsSection>();
    ASSERT_TRUE(lists);
    ASSERT_NO_FATAL_FAILURE(holdAndSay(lists->voiceNoteButton(), QStringLiteral("remember the dentist")));
    sheet = sheetAfterUpload();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->controller().stage(), VoiceStage::review);
    const std::optional<QString> noteMedia = sheet->controller().mediaId();
    ASSERT_TRUE(noteMedia);
    ASSERT_TRUE(click(sheet->saveButton()));
    ASSERT_TRUE(sheetClosed());

    // With the server down, the recording is kept for later.
    router().go(QStringLiteral("/"));
    ASSERT_TRUE(test::waitUntil([&] { return shownWidget<AppShell>() != nullptr; }));
    ASSERT_TRUE(chooseTab(tabs::today));
    home = shownWidget<MainSection>();
    ASSERT_TRUE(home);
    server.respondWith(503, {{"detail", "down for maintenance"}});
    ASSERT_NO_FATAL_FAILURE(holdAndSay(home->voiceButton(), QStringLiteral("book the flights")));
    sheet = sheetAfterUpload();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->controller().error());
    ASSERT_TRUE(click(sheet->saveForLaterButton()));
    ASSERT_TRUE(sheetClosed());
    std::optional<QString> laterId;
    for (const db::Task& task : tasks())
        if (task.title == u"Voice note (will be transcribed when online)")
            laterId = task.id;
    ASSERT_TRUE(laterId);
    server.clearFaults();

    // A project update with a voice note.
    const db::Project project = test::await(
        appServices->repositoryProvider.read().createProject(QStringLiteral("Launch"), {}, {}, false));
    router().go(QStringLiteral("/project/") + project.id);
    QAbstractButton* postUpdate = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        postUpdate = shownWidget<QAbstractButton>(
            [](QAbstractButton* button) { return button->objectName() == u"postUpdateButton"; });
        return shownWidget<ProjectScreen>([](ProjectScreen* s) { return !s->isLoading(); }) && postUpdate;
    }));
    ASSERT_TRUE(click(postUpdate));
    ProjectUpdateDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = openProjectUpdateDialog()) && dialog->isVisible(); }));
    QTest::keyClicks(dialog->textEdit(), QStringLiteral("Beta is out"));
    ASSERT_TRUE(click(dialog->recordButton()));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->recState() == ProjectUpdateDialog::Rec::recording; }));
    microphone().say(QStringLiteral("the beta shipped today"));
    ASSERT_TRUE(microphone().waitSpoken());
    clock.advanceSecs(3);
    timers.advance(std::chrono::seconds(3));
    ASSERT_TRUE(click(dialog->recordButton()));
    ASSERT_TRUE(test::waitUntil(
        [&] { return dialog->recState() == ProjectUpdateDialog::Rec::idle && dialog->mediaId(); },
        recognizerMs))
        << dialog->error().value_or("").toStdString();
    const std::optional<QString> updateMedia = dialog->mediaId();
    ASSERT_TRUE(click(dialog->postButton()));
    ASSERT_TRUE(test::waitUntil([] { return !openProjectUpdateDialog(); }));

    ASSERT_NO_FATAL_FAILURE(shareImageThroughASecondStart());

    // Every change is on the server, the recording kept for later uploaded once it came back.
    std::map<QString, db::Task> byTitle;
    for (const db::Task& task : tasks()) {
        EXPECT_FALSE(byTitle.contains(task.title)) << task.title.toStdString() << " is written twice";
        byTitle[task.title] = task;
    }
    ASSERT_TRUE(byTitle.contains(QStringLiteral("Buy milk")));
    ASSERT_TRUE(byTitle.contains(QStringLiteral("Call the plumber")));
    EXPECT_FALSE(byTitle.contains(QStringLiteral("Water the plants"))) << "it was not ticked";
    const QString buyMilk = byTitle[QStringLiteral("Buy milk")].id;
    const QString plumber = byTitle[QStringLiteral("Call the plumber")].id;
    std::optional<QString> imageTask;
    for (const auto& [title, task] : byTitle)
        if (title.startsWith(u"Image — "))
            imageTask = task.id;
    ASSERT_TRUE(imageTask);
    const std::vector<db::Note> voiceNotes = notes();
    ASSERT_EQ(voiceNotes.size(), 1u);
    const std::vector<db::ProjectUpdate> posted = updates();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted[0].body.startsWith(u"Beta is out"));

    EXPECT_TRUE(serverHas([&] {
        const auto later = serverRow("task", *laterId);
        return carriesMedia(serverRow("task", buyMilk), firstMedia) && serverRow("task", plumber) &&
               carriesMedia(serverRow("note", voiceNotes[0].id), noteMedia) &&
               carriesMedia(serverRow("projectupdate", posted[0].id), updateMedia) &&
               serverRow("task", *imageTask) && later && (*later)["media"].is_string();
    }));
    EXPECT_EQ(server.row("task", plumber.toStdString()).value_or(Json())["media"], Json())
        << "only the first task carries the recording";
}

} // namespace
} // namespace tavrik::ui
