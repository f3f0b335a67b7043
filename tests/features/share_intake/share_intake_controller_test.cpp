/*
 * Drives the share screen's controller without any screen: a test hands it a payload, chooses task
 * or note, and waits until the choice has either left or failed. Results are then read back from
 * the repository, from the recorded leave steps and from the count of media requests. Audio takes
 * another path, in which the controller opens the voice sheet through a hook and leaves when the
 * sheet's callback runs. The last tests call the title functions directly, for the length limits
 * and the wording used when there is no text.
 */
#include "share_intake_fixture.h"

#include "features/attachments/prepare_video.h"
#include "features/share_intake/share_titles.h"
#include "l10n/gen/app_localizations_en.h"

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

class ShareIntakeControllerTest : public test::ShareIntakeFixture {
protected:
    // True once a choice has ended either way. Recorded leaves are not cleared here, so after a
    // success a test must clear them before it waits for another choice. After a failure the wait
    // relies on the new choice making the controller busy at once, or the old error would end it.
    bool settled(const ShareIntakeController& controller) const
    {
        // Success leaves the screen still busy; a failure makes it idle again.
        return !leaves.empty() || (!controller.busy() && controller.error());
    }
};

TEST_F(ShareIntakeControllerTest, ATwoLineTextOnTheMainListIsATaskForTodayTitledByItsFirstLine)
{
    auto controller = controllerFor({.text = QStringLiteral("  Call the bank\nabout the loan\n  ")});
    controller->asTask(mainList.id, true);
    // Checked without a wait: the controller must be busy by the time asTask returns.
    EXPECT_TRUE(controller->busy());
    ASSERT_TRUE(waitUntil([&] { return settled(*controller); }))
        << controller->error().value_or("").toStdString();
    ASSERT_EQ(controller->error(), std::nullopt);
    // A task leaves without naming a next place, while a note leaves to its own page.
    EXPECT_EQ(leaves, (std::vector<std::optional<QString>>{std::nullopt}));
    const std::vector<db::Task> tasks = tasksIn(mainList.id);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].title, u"Call the bank");
    // The transcript keeps both lines but loses the white space around them.
    EXPECT_EQ(tasks[0].transcript, u"Call the bank\nabout the loan");
    EXPECT_EQ(tasks[0].type, u"text");
    EXPECT_EQ(tasks[0].mediaId, std::nullopt);
    EXPECT_EQ(tasks[0].scheduledDate, today());
    EXPECT_EQ(server.requestCount("/media/"), 0);
}

TEST_F(ShareIntakeControllerTest, AnImageAloneInAnotherListIsUploadedAndTitledWithTheTimeToTheMinute)
{
    auto controller = controllerFor({.files = {{png(QStringLiteral("photo.png")), QStringLiteral("image")}}});
    controller->asTask(errands.id, false);
    ASSERT_TRUE(waitUntil([&] { return settled(*controller); }))
        << controller->error().value_or("").toStdString();
    ASSERT_EQ(controller->error(), std::nullopt);
    EXPECT_EQ(server.requestCount("/media/"), 1);
    const std::vector<db::Task> tasks = tasksIn(errands.id);
    ASSERT_EQ(tasks.size(), 1u);
    // The clock stands at 09:05:42 and the title drops the seconds.
    EXPECT_EQ(tasks[0].title, QStringLiteral("Image — 2026-03-02 09:05"));
    EXPECT_EQ(tasks[0].type, u"image");
    EXPECT_EQ(tasks[0].transcript, u"");
    EXPECT_EQ(tasks[0].scheduledDate, std::nullopt);
    ASSERT_TRUE(tasks[0].mediaId);
    const std::optional<db::MediaItem> uploaded = media(*tasks[0].mediaId);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->kind, u"image");
}

TEST_F(ShareIntakeControllerTest, AVideoOverSixtyMebibytesIsRefusedBeforeAnyUploadAndTheChoicesStay)
{
    // One byte over the limit is the smallest size that must be refused.
    const QString big = file(QStringLiteral("holiday.mp4"), "x", maxVideoUploadBytes + 1);
    auto controller =
        controllerFor({.text = QStringLiteral("Holiday"), .files = {{big, QStringLiteral("video")}}});
    controller->asTask(errands.id, false);
    ASSERT_TRUE(waitUntil([&] { return settled(*controller); }));
    // Both numbers are shown in whole megabytes, so a file one byte too large reads the same as
    // the limit.
    EXPECT_EQ(controller->error(), QStringLiteral("Video is 60 MB; the limit is 60 MB."));
    EXPECT_FALSE(controller->busy());
    EXPECT_TRUE(leaves.empty());
    EXPECT_EQ(server.requestCount("/media/"), 0);
    EXPECT_TRUE(tasksIn(errands.id).empty());

    // The user may choose again, with the same outcome.
    controller->asNote();
    ASSERT_TRUE(waitUntil([&] { return settled(*controller); }));
    EXPECT_EQ(controller->error(), QStringLiteral("Video is 60 MB; the limit is 60 MB."));
    EXPECT_EQ(server.requestCount("/media/"), 0);
}

TEST_F(ShareIntakeControllerTest, AFailedUploadShowsTheServersWordsAndAnotherChoiceThenWorks)
{
    // The answer applies to one request, so the second choice below reaches the server's normal
    // handling. The detail text in the body is what the controller shows as its error.
    server.respondWith(500, {{"detail", "Storage is full"}}, {.pathPrefix = "/media/", .times = 1});
    auto controller = controllerFor({.files = {{png(QStringLiteral("photo.png")), QStringLiteral("image")}}});
    controller->asNote();
    ASSERT_TRUE(waitUntil([&] { return settled(*controller); }));
    EXPECT_EQ(controller->error(), u"Storage is full");
    EXPECT_TRUE(leaves.empty());

    controller->asNote();
    ASSERT_TRUE(waitUntil([&] { return settled(*controller); }));
    ASSERT_EQ(controller->error(), std::nullopt);
    ASSERT_EQ(leaves.size(), 1u);
    ASSERT_TRUE(leaves[0] && leaves[0]->startsWith(u"/note/"));
    // Skips the six characters of "/note/" and leaves the id.
    const std::optional<db::Note> made = note(leaves[0]->mid(6));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, u"Shared image");
    EXPECT_TRUE(made->mediaId);
    EXPECT_EQ(made->kind, u"note");
    EXPECT_FALSE(made->isVoice);
}

TEST_F(ShareIntakeControllerTest, APdfAloneIsNeverUploadedAndNamesTheTaskButNotTheNote)
{
    const QString pdf = file(QStringLiteral("report.pdf"), "%PDF-1.4\n");
    auto controller = controllerFor({.files = {{pdf, QStringLiteral("file")}}});
    controller->asTask(errands.id, false);
    ASSERT_TRUE(waitUntil([&] { return settled(*controller); }));
    const std::vector<db::Task> tasks = tasksIn(errands.id);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].title, u"report.pdf");
    EXPECT_EQ(tasks[0].type, u"text");

    // Without this, the leave recorded for the task would end the next wait before the note is
    // made.
    leaves.clear();
    controller->asNote();
    ASSERT_TRUE(waitUntil([&] { return settled(*controller); }));
    ASSERT_TRUE(!leaves.empty() && leaves[0]);
    const std::optional<db::Note> made = note(leaves[0]->mid(6));
    ASSERT_TRUE(made);
    // The file's name serves as a title for the task only; the note gets the general wording.
    EXPECT_EQ(made->title, u"Shared item");
    EXPECT_EQ(made->body, u"");
    EXPECT_EQ(made->mediaId, std::nullopt);
    // Covers both choices, since the server counts from the start of the test.
    EXPECT_EQ(server.requestCount("/media/"), 0);
}

TEST_F(ShareIntakeControllerTest, TextWithAnAudioFileGoesOnlyToTheVoiceSheetAndLeavesWhenItCloses)
{
    const QString memo = file(QStringLiteral("memo.m4a"));
    auto controller = controllerFor({.text = QStringLiteral("Dropped"),
                                     .files = {{png(QStringLiteral("photo.png")), QStringLiteral("image")},
                                               {memo, QStringLiteral("audio")}}});
    controller->asTask(errands.id, true);
    // Not waited for: the hook must have been called by the time asTask returns. The audio file
    // decides the path, and the text and the photo beside it are dropped.
    ASSERT_EQ(audioImports.size(), 1u);
    EXPECT_EQ(audioImports[0].listId, errands.id);
    EXPECT_FALSE(audioImports[0].isNote);
    EXPECT_EQ(audioImports[0].path, memo);
    EXPECT_FALSE(controller->busy()) << "the screen stays as it was under the sheet";
    EXPECT_TRUE(leaves.empty());
    // Runs the callback the controller passed to the hook, as the sheet would on closing.
    closeAudioSheet();
    EXPECT_EQ(leaves, (std::vector<std::optional<QString>>{std::nullopt}));

    controller->asNote();
    ASSERT_EQ(audioImports.size(), 2u);
    // A note belongs to no list, so the import carries none.
    EXPECT_EQ(audioImports[1].listId, std::nullopt);
    EXPECT_TRUE(audioImports[1].isNote);
    // Gives any upload or task started by mistake the chance to happen before the checks for none.
    test::drainEvents();
    EXPECT_TRUE(tasksIn(errands.id).empty());
    EXPECT_EQ(server.requestCount("/media/"), 0);
}

TEST_F(ShareIntakeControllerTest, ASheetClosingAfterTheScreenWentLeavesNothing)
{
    auto controller = controllerFor({.files = {{file(QStringLiteral("memo.m4a")), QStringLiteral("audio")}}});
    controller->asNote();
    // The fixture still holds the sheet's callback after the controller is gone. Running it must
    // neither touch the destroyed controller nor record a leave.
    controller.reset();
    closeAudioSheet();
    EXPECT_TRUE(leaves.empty());
}

// A list shared to view only takes no task: it is not offered, and one shared so after it was offered gets
// nothing uploaded and a message in words.
TEST_F(ShareIntakeControllerTest, AListSharedToViewOnlyIsNotOfferedAndTakesNothing)
{
    auto controller = controllerFor({.files = {{png(QStringLiteral("photo.png")), QStringLiteral("image")}}});
    // The lists arrive later than the controller, so they are waited for. The main list is not
    // among them, which leaves one.
    ASSERT_TRUE(waitUntil([&] { return controller->otherLists().size() == 1; }));
    // Copied by value, because the list is about to drop out of otherLists.
    const db::TaskList offered = controller->otherLists().front();
    EXPECT_EQ(offered.id, errands.id);
    await(appServices->databaseProvider.read().run([&](sql::Connection& c) {
        c.execute(QStringLiteral("UPDATE task_lists SET shared_role = 'viewer' WHERE id = ?"), {errands.id});
    }));
    // The row was changed by plain SQL, so the database is told of the change for the lists to be
    // read again.
    appServices->databaseProvider.read().notifyChanged();
    ASSERT_TRUE(waitUntil([&] { return controller->otherLists().empty(); }));

    // Uses the id from when the list was still offered. The role therefore has to be checked again
    // when the choice is made.
    controller->asTask(offered.id, false);
    ASSERT_TRUE(waitUntil([&] { return settled(*controller); }));
    EXPECT_EQ(controller->error(), AppLocalizationsEn().shareIntakeViewOnly());
    EXPECT_EQ(server.requestCount("/media/"), 0);
    EXPECT_TRUE(tasksIn(errands.id).empty());
    EXPECT_TRUE(leaves.empty());
}

// Lengths count UTF-16 code units; a cut never leaves half of a character made of two.
TEST(SharedTitles, LongFirstLinesAreCutWithAnEllipsis)
{
    const AppLocalizationsEn en;
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two code units
    struct Case {
        const char* name;
        QString firstLine;
        QString task;
        QString note;
    };
    const QString a200(200, u'a');
    // A task title may have 200 code units and a note title 60; a longer one keeps 197 or 57 and
    // gains an ellipsis. With 196 letters before the face, the cut at 197 would fall between its
    // two units, so the face goes and 196 stay. With 56 letters, the face and 3 more, the length
    // is 61: the task title stays whole and the note title keeps 56.
    const std::vector<Case> cases{
        {"200 stays", a200, a200, QString(57, u'a') + u'…'},
        {"201 gives 197", QString(201, u'b'), QString(197, u'b') + u'…', QString(57, u'b') + u'…'},
        {"a pair across the task cut", QString(196, u'c') + face + QString(10, u'c'),
         QString(196, u'c') + u'…', QString(57, u'c') + u'…'},
        {"61 gives 57", QString(61, u'd'), QString(61, u'd'), QString(57, u'd') + u'…'},
        {"60 stays", QString(60, u'e'), QString(60, u'e'), QString(60, u'e')},
        {"a pair across the note cut", QString(56, u'f') + face + QString(3, u'f'),
         QString(56, u'f') + face + QString(3, u'f'), QString(56, u'f') + u'…'},
    };
    for (const Case& c : cases) {
        // The second line must not appear in a title or count towards its length.
        const SharePayload payload{.text = c.firstLine + QStringLiteral("\nsecond line")};
        EXPECT_EQ(sharedTaskTitle(payload, QStringLiteral("2026-03-02 09:05"), en), c.task) << c.name;
        EXPECT_EQ(sharedNoteTitle(payload, en), c.note) << c.name;
    }
}

TEST(SharedTitles, WithoutTextAVisualFileNamesItsKind)
{
    const AppLocalizationsEn en;
    // The video decides the wording even though a PDF with a usable name is shared with it.
    const SharePayload video{.files = {{QStringLiteral("/a/trip.mp4"), QStringLiteral("video")},
                                       {QStringLiteral("/a/b.pdf"), QStringLiteral("file")}}};
    EXPECT_EQ(sharedTaskTitle(video, QStringLiteral("2026-03-02 09:05"), en),
              QStringLiteral("Video — 2026-03-02 09:05"));
    EXPECT_EQ(sharedNoteTitle(video, en), u"Shared video");
    // With neither text nor files, the task title falls back to the general wording and carries no
    // time.
    EXPECT_EQ(sharedTaskTitle({}, QStringLiteral("2026-03-02 09:05"), en), u"Shared item");
}

} // namespace
} // namespace tavrik::ui
