#include "../../scenarios/scenario_fixture.h"

#include "features/share_intake/share_arguments.h"
#include "features/share_intake/share_choice_row.h"
#include "features/share_intake/share_intent_listener.h"
#include "features/share_intake/share_screen.h"
#include "platform/instance/single_instance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent>

namespace tavrik::ui {
namespace {

using Claim = instance::SingleInstance::Claim;

class ShareScenarioTest : public ScenarioFixture {};

TEST_F(ShareScenarioTest, AnImageOpenedWithTheProgramBecomesATaskOfTheMainListOnTheServer)
{
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());

    // As main wires them: the running instance and the listener it hands later starts' arguments to.
    QTemporaryDir runtime;
    QTemporaryDir profile;
    const QString socket = instance::instanceSocketPath(profile.path(), runtime.path());
    instance::SingleInstance running(socket);
    ASSERT_EQ(running.claim({}), Claim::running);
    const ShareIntentListener listener(openShareScreen(*providers));
    QObject::connect(&running, &instance::SingleInstance::argumentsReceived, &running,
                     [&listener](const QStringList& arguments) { listener.deliverArguments(arguments); });

    // "Open with" from a file manager that stands in another folder, naming the file relatively.
    QTemporaryDir pictures;
    QFile photo(pictures.filePath(QStringLiteral("whiteboard.png")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"));
    photo.close();
    const QStringList handed = handOverArguments({QStringLiteral("whiteboard.png")}, QDir(pictures.path()));
    const QFuture<Claim> later = QtConcurrent::run([socket, handed] {
        instance::SingleInstance second(socket);
        return second.claim(handed);
    });
    ASSERT_TRUE(test::waitUntil([&] { return later.isFinished(); }, 10000));
    EXPECT_EQ(later.result(), Claim::handedOver);

    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/share"; }));
    auto* share = qobject_cast<ShareScreen*>(router().currentPage());
    ASSERT_TRUE(share);
    ShareChoiceRow* mainList = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        const auto choices = share->choices();
        mainList = choices.front()->label() == u"Main list (Today)" ? choices.front() : nullptr;
        return mainList != nullptr;
    }));
    ASSERT_TRUE(click(mainList));
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/"; }))
        << share->errorLabel()->text().toStdString();

    std::optional<db::Task> filed;
    for (const db::Task& task : test::await(providers->repositoryProvider.read().allTasks()))
        if (task.title.startsWith(u"Image — "))
            filed = task;
    ASSERT_TRUE(filed);
    ASSERT_TRUE(filed->mediaId);
    EXPECT_EQ(filed->type, u"image");
    timers.advance(std::chrono::seconds(60));
    ASSERT_TRUE(waitWhileTimePasses([&] {
        const std::optional<Json> row = server.row("task", filed->id.toStdString());
        return syncState() == sync::SyncState::synced && row && (*row)["type"] == "image" &&
               (*row)["media"] == filed->mediaId->toStdString() &&
               (*row)["scheduled_date"] == clock.now().date().toString(Qt::ISODate).toStdString();
    }));
}

} // namespace
} // namespace tavrik::ui
