/*
 * Runs one share from end to end: signs in, has a second start of the program hand over an image,
 * files it with a click on the main list's row, and then looks for the task both in the local
 * repository and as a row on the server. Every step builds on the one before, so a helper that
 * fails ends the test there.
 */
#include "../../scenarios/scenario_fixture.h"
#include "../../scenarios/share_hand_over.h"

#include <QTemporaryDir>

namespace tavrik::ui {
namespace {

class ShareScenarioTest : public ScenarioFixture {};

TEST_F(ShareScenarioTest, AnImageOpenedWithTheProgramBecomesATaskOfTheMainListOnTheServer)
{
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());

    QTemporaryDir pictures;
    HandedOverShare handed;
    ASSERT_NO_FATAL_FAILURE(shareAnImageThroughASecondStart(*appServices, pictures, handed));
    ShareScreen* share = handed.screen;
    ShareChoiceRow* mainList = handed.mainList;
    ASSERT_TRUE(click(mainList));
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/"; }))
        << share->errorLabel()->text().toStdString();

    std::optional<db::Task> filed;
    for (const db::Task& task : test::await(appServices->repositoryProvider.read().allTasks()))
        if (task.title.startsWith(u"Image — "))
            filed = task;
    ASSERT_TRUE(filed);
    ASSERT_TRUE(filed->mediaId);
    EXPECT_EQ(filed->type, u"image");
    timers.advance(std::chrono::seconds(60));
    // The row is missing until the sync has sent it, so the fields are compared behind the check
    // that it exists.
    ASSERT_TRUE(waitWhileTimePasses([&] {
        const std::optional<Json> row = server.row("task", filed->id.toStdString());
        return syncState() == sync::SyncState::synced && row && (*row)["type"] == "image" &&
               (*row)["media"] == filed->mediaId->toStdString() &&
               (*row)["scheduled_date"] == clock.now().date().toString(Qt::ISODate).toStdString();
    }));
}

} // namespace
} // namespace tavrik::ui
