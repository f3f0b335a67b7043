/*
 * Follows one refused comment from the panel through the sync to the server's refusal, and then
 * across a restart. The owner's list and task are seeded on the local server and shared with the
 * role of viewer, which needs the user id that sign-in stored. After that the test syncs until the
 * queue of pending changes is empty, and reads the result in two places: the line under the
 * comment and the banner on the frame. The restart replaces the window and the services, so
 * widgets have to be looked up again afterwards.
 */
#include "scenario_fixture.h"

#include "../windows/sticky_overrides.h"
#include "features/sync/sync_banner.h"
#include "features/task_screen/task_side_panel.h"
#include "l10n/gen/app_localizations_ar.h"

#include <QLabel>

namespace tavrik::ui {
namespace {

// At namespace scope these can be used in the database lambdas below without a capture.
const QString listId = QStringLiteral("olga-list");
const QString taskId = QStringLiteral("olga-task");
// Never handed to the server: it has to equal the reason the server itself gives when a viewer
// comments.
const QString reason = QStringLiteral("You can only view this item.");

// Olga shares a list with the user to view only; the user comments on her task, and the server refuses
// the comment.
class RefusedCommentScenarioTest : public ScenarioFixture {
protected:
    void shareOlgasListToView()
    {
        // Call this after signing in; before that there may be no id to share with, and the check
        // keeps an empty optional from being read.
        const std::optional<QString> me = stored("my_user_id");
        ASSERT_TRUE(me);
        const qint64 olga = server.createUser("olga@example.org", "Olga");
        server.seedRow(olga, "tasklist",
                       {{"id", listId.toStdString()},
                        {"name", "Olga's plans"},
                        {"color", "#3563e9"},
                        {"space", "work"},
                        {"created_at", "2026-03-02T09:00:00.000Z"},
                        {"updated_at", "2026-03-02T09:00:00.000Z"}});
        server.seedRow(olga, "task",
                       {{"id", taskId.toStdString()},
                        {"list", listId.toStdString()},
                        {"title", "Book the room"},
                        {"created_at", "2026-03-02T09:00:00.000Z"},
                        {"updated_at", "2026-03-02T09:00:00.000Z"}});
        server.shareWith("list", listId.toStdString(), me->toLongLong(), "viewer");
        // Sharing changes only the server; the task panel needs the task in the local store, so
        // sync until it has arrived.
        ASSERT_TRUE(syncUntil([&] { return olgasTaskStored(); }));
    }

    bool olgasTaskStored()
    {
        return test::await(appServices->databaseProvider.read().run(
            [](sql::Connection& c) { return sql::selectById<db::TasksTable>(c, taskId).has_value(); }));
    }
    // A refused change has to leave the queue just as an accepted one does, so an empty queue
    // alone does not tell which of the two happened.
    bool nothingPending()
    {
        return test::await(appServices->databaseProvider.read().run(
            [](sql::Connection& c) { return sql::select<db::PendingMutationsTable>(c, QString()).empty(); }));
    }

    // Gives null if no panel shows in time. The page stays pushed until the caller pops it.
    TaskSidePanel* openTaskPanel()
    {
        router().push(QStringLiteral("/task/") + taskId);
        TaskSidePanel* panel = nullptr;
        test::waitUntil([&] { return (panel = shownWidget<TaskSidePanel>()) != nullptr; });
        return panel;
    }
    // The line under the comment that says it was not sent, or nothing while it is hidden.
    static QString refusalShown(TaskSidePanel* panel)
    {
        const QList<CommentRow*> rows = panel->commentRows();
        // Any other number of rows gives a text such as "0 comments shown", which matches no
        // expected value and explains the failure; it also keeps front from being called on an
        // empty list.
        if (rows.size() != 1)
            return QStringLiteral("%1 comments shown").arg(rows.size());
        return rows.front()->refusal()->isVisible() ? rows.front()->refusal()->text() : QString();
    }

    // The program ends and starts again over the same store and stored sign-in.
    void quitAndStartAgain()
    {
        // The window goes first, while the services its widgets use still exist. Objects left to
        // deleteLater are then deleted at once, and only after that do the services go; the new
        // ones are made when nothing of the old run remains.
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        appServices.reset();
        ProviderOverrides overrides = test::stickyOverrides(*this);
        overrides.stickyWindow = false;
        overrides.recordingsFolder = dir.filePath(QStringLiteral("recordings"));
        appServices = std::make_unique<Providers>(overrides);
        startAsMain();
    }
};

TEST_F(RefusedCommentScenarioTest, ACommentTheServerRefusesIsShownAsNotSentAfterRestartsAndSyncs)
{
    startAsMain();
    root->resize(1100, 800);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    ASSERT_NO_FATAL_FAILURE(shareOlgasListToView());
    const AppLocalizationsEn en;

    TaskSidePanel* panel = openTaskPanel();
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->commentField(), QStringLiteral("Seen, thanks"));
    ASSERT_TRUE(click(panel->sendButton()));
    ASSERT_TRUE(test::waitUntil([&] { return panel->commentRows().size() == 1; }));
    EXPECT_EQ(refusalShown(panel), QString()) << "not refused before it is sent";

    // Both are needed: the queue may be empty while the sync that emptied it is still running.
    ASSERT_TRUE(syncUntil([&] { return nothingPending() && syncState() == sync::SyncState::synced; }));
    const QString notSent = en.panelCommentRefused(reason);
    EXPECT_TRUE(test::waitUntil([&] { return refusalShown(panel) == notSent; }))
        << refusalShown(panel).toStdString();
    EXPECT_EQ(panel->commentRows().front()->comment().body, u"Seen, thanks") << "the text stays";

    // The banner gives the server's reason once.
    router().pop();
    SyncBanner* banner = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (banner = shownWidget<SyncBanner>()) != nullptr; }));
    EXPECT_EQ(banner->text(), QStringLiteral("The server rejected 1 change: ") + reason);
    appServices->settings.setLocale(QStringLiteral("ar"));
    // No events are handled after the change of language, so the banner has to renew its text at
    // once. The count 1 selects the singular form, and the server's reason stays as it was sent.
    EXPECT_EQ(banner->text(), AppLocalizationsAr().syncRejected(1, reason));
    EXPECT_EQ(banner->text(), QStringLiteral("رفض الخادم تغييرًا واحدًا: ") + reason);
    // notSent was made in English and is compared again after the restart, so the language is put
    // back first.
    appServices->settings.setLocale(QString());

    // After a restart and further syncs the comment still reads as not sent.
    ASSERT_NO_FATAL_FAILURE(quitAndStartAgain());
    // Arriving at "/" and not at "/login" shows that the stored sign-in was taken up.
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/"; }));
    ASSERT_TRUE(syncUntil([&] { return syncState() == sync::SyncState::synced; }));
    panel = openTaskPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(test::waitUntil([&] { return refusalShown(panel) == notSent; }))
        << refusalShown(panel).toStdString();
    // syncUntil returns without syncing when its condition already holds, as it does here, so a
    // further sync has to be asked for directly.
    appServices->syncServiceProvider.read().sync();
    ASSERT_TRUE(syncUntil([&] { return syncState() == sync::SyncState::synced; }));
    test::drainEvents();
    EXPECT_EQ(refusalShown(panel), notSent);
    EXPECT_TRUE(nothingPending()) << "a refused change is not sent again";
}

} // namespace
} // namespace tavrik::ui
