/*
 * Exercises the side panel of a task, with its comments and its activity, against a local store
 * and a test server. Comments go in through the panel or the repository and are read back from the
 * store, while activity is fetched from the server when its segment is clicked, so those tests
 * sign in first and some of them shape the server's answer. Sends and fetches finish later than
 * the click that starts them, so the tests wait for a condition before they check. The wording of
 * activity lines is tested apart, without a panel.
 */
#include "../tasks/task_list_fixture.h"

#include "data/sync/refused_changes.h"
#include "features/shared/activity_line.h"
#include "features/shared/async_view.h"
#include "features/task_screen/task_side_panel.h"
#include "features/task_screen/task_side_panel_controller.h"
#include "l10n/gen/app_localizations.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

TEST(ActivityItemTest, VerbsFollowTheFirstMatchingRuleAndNullsReadAsUnknown)
{
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    struct Case {
        Json item;
        QString who;
        // Title and time joined by " · ". The separator stays when both are empty, so an item with
        // neither gives just " · ".
        QString what;
    };
    // Where an item fits two rules the order decides: a deleted comment reads "deleted", not
    // "commented", and a created subtask reads as a checklist change, not as "created the task".
    // An operation without a rule of its own, such as "move", falls through to "changed a task".
    // Fields of the wrong kind, and even an item that is no object, read like absent ones.
    const std::vector<Case> cases{
        {{{"op", "delete"}, {"entity", "taskcomment"}, {"actor_name", "Ann"}, {"title", "Plan"}},
         "Ann · deleted",
         "Plan · "},
        {{{"op", "create"}, {"entity", "subtask"}, {"actor_name", "Ann"}},
         "Ann · changed the checklist",
         " · "},
        {{{"op", "update"}, {"entity", "taskcomment"}, {"actor_name", "Ann"}}, "Ann · commented", " · "},
        {{{"op", "update"}, {"entity", "attachment"}, {"actor_name", "Ann"}},
         "Ann · changed an attachment",
         " · "},
        {{{"op", "create"}, {"entity", "task"}, {"actor_name", "Ann"}}, "Ann · created the task", " · "},
        {{{"op", nullptr}, {"entity", nullptr}, {"actor_name", nullptr}, {"title", nullptr}},
         "? · changed a task",
         " · "},
        {{{"at", "2026-12-13T14:05:00Z"}, {"op", "move"}, {"actor_name", "Ann"}, {"title", "Plan"}},
         "Ann · changed a task",
         "Plan · Dec 13 14:05"},
        {{{"at", 5}, {"title", 7}}, "? · changed a task", " · "},
        {Json(7), "? · changed a task", " · "},
    };
    for (const Case& c : cases) {
        const ActivityLine line = describeActivity(c.item, ActivityFeed::task, *l10n, QStringLiteral("en"));
        // The cases have no names, so the dumped item tells which one failed.
        EXPECT_EQ(line.who, c.who) << c.item.dump();
        EXPECT_EQ(line.what, c.what) << c.item.dump();
    }
}

// Each test starts with one stored task and its panel shown, with nobody signed in and no
// comments. The helpers read either the store or the panel's widgets, so a test can compare what
// was saved with what is displayed.
class TaskSidePanelTest : public test::TaskListFixture {
protected:
    void SetUp() override
    {
        task = makeTask(makeList(QStringLiteral("Errands")).id, QStringLiteral("Dentist"));
        panel = std::make_unique<TaskSidePanel>(appServices(), task.id);
        panel->resize(340, 380);
        panel->show();
        drainEvents();
    }
    void TearDown() override
    {
        // Destroyed here rather than along with the members, so that events the panel leaves
        // behind are drained while the fixture's services still exist.
        panel.reset();
        drainEvents();
    }
    void signIn()
    {
        // The tokens go straight into the secure store and the API client then loads them from
        // there, so both must be set before loadTokens() runs. Tests that need the server call
        // this before they open the activity segment or sync.
        const auto user = shell.server.createSignedInUser("ann@example.org", "Ann");
        shell.secureStore.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
        shell.secureStore.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
        await(appServices().apiClientProvider.read().loadTokens());
    }
    std::vector<db::TaskComment> comments()
    {
        // Queries the table itself, so a test sees what is stored whatever the panel shows. Rows
        // with a deleted_at are left out, which makes a deleted comment count as gone.
        return await(appServices().databaseProvider.read().run([id = task.id](sql::Connection& c) {
            return sql::select<db::TaskCommentsTable>(
                c, QStringLiteral("WHERE task_id = ? AND deleted_at IS NULL"), {id});
        }));
    }
    QMessageBox* deleteDialog()
    {
        // Only a visible dialog counts, since one that was already answered may still be a child
        // of the panel when the next is opened.
        for (QMessageBox* box : panel->findChildren<QMessageBox*>("deleteCommentDialog"))
            if (box->isVisible())
                return box;
        return nullptr;
    }
    void askToDelete(CommentRow* row)
    {
        // The context menu event is built by hand and sent to the row, with the same point given
        // in the row's coordinates and in screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), row->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(row, &event);
        // Callers use deleteDialog() right after this, so the dialog has to be visible before the
        // helper returns.
        ASSERT_TRUE(waitUntil([&] { return deleteDialog() != nullptr; }));
    }
    QPushButton* dialogButton(const QString& text)
    {
        // Needs an open delete dialog, as the result of deleteDialog() is used directly. The text
        // must match the button's exactly, otherwise the result is null.
        for (QAbstractButton* button : deleteDialog()->buttons())
            if (button->text() == text)
                return qobject_cast<QPushButton*>(button);
        return nullptr;
    }
    QStringList activityWho()
    {
        QStringList out;
        // A panel without an activity list reads as no lines, which lets tests poll this helper
        // before an answer has arrived.
        if (!panel->activityList())
            return out;
        for (QLabel* label : panel->activityList()->findChildren<QLabel*>("activityWho"))
            out << label->text();
        return out;
    }

    db::Task task;
    std::unique_ptr<TaskSidePanel> panel;
};

TEST_F(TaskSidePanelTest, BlankTextIsNotSentAndTwoQuickSendsStoreOneComment)
{
    EXPECT_EQ(panel->commentsEmptyLabel()->text(),
              "No comments yet. Everyone the task is shared with can comment here.");
    EXPECT_EQ(panel->commentField()->placeholderText(), "Write a comment…");
    EXPECT_EQ(panel->sendButton()->toolTip(), "Send");
    // Spaces alone store nothing, and they stay in the field because nothing was sent.
    QTest::keyClicks(panel->commentField(), "   ");
    QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(comments().empty());
    EXPECT_EQ(panel->commentField()->toPlainText(), "   ");

    panel->commentField()->setPlainText(QStringLiteral("  See you at 9 "));
    QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
    // Return follows the click before any events are drained, so it falls into the send that is
    // already under way and must not store the text again.
    QTest::keyClick(panel->commentField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return panel->commentRows().size() == 1; }));
    // Gives a wrongly started second send the chance to show up before the comments are counted.
    // The stored body has also lost the spaces around it.
    drainEvents();
    ASSERT_EQ(comments().size(), 1u);
    EXPECT_EQ(comments().front().body, "See you at 9");
    EXPECT_TRUE(panel->commentField()->toPlainText().isEmpty());
    EXPECT_TRUE(panel->sendButton()->isEnabled());
    // No profile has loaded: the comment has no author.
    EXPECT_EQ(panel->commentRows().front()->avatar()->text(), "?");
    EXPECT_EQ(panel->commentRows().front()->author()->text(), "?");
}

TEST_F(TaskSidePanelTest, ACommentIsDeletedOnlyAfterConfirming)
{
    await(repository().addComment(task.id, QStringLiteral("old note"), QStringLiteral("bob")));
    ASSERT_TRUE(waitUntil([&] { return panel->commentRows().size() == 1; }));
    EXPECT_EQ(panel->commentRows().front()->avatar()->text(), "B");

    // The dialog is opened afresh for each way out: Cancel and Escape must leave the comment
    // stored, and only the Delete button removes it.
    askToDelete(panel->commentRows().front());
    EXPECT_EQ(deleteDialog()->text(), "Delete this comment?");
    QTest::mouseClick(dialogButton("Cancel"), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(comments().size(), 1u);

    askToDelete(panel->commentRows().front());
    QTest::keyClick(deleteDialog(), Qt::Key_Escape);
    drainEvents();
    EXPECT_EQ(comments().size(), 1u);

    askToDelete(panel->commentRows().front());
    QTest::mouseClick(dialogButton("Delete"), Qt::LeftButton);
    // The store is checked first and the rows after it, each with its own wait, because the panel
    // follows the store with a delay.
    ASSERT_TRUE(waitUntil([&] { return comments().empty(); }));
    EXPECT_TRUE(waitUntil([&] { return panel->commentRows().isEmpty(); }));
}

TEST_F(TaskSidePanelTest, ACommentTheServerRefusedSaysItWasNotSentAndWhy)
{
    await(repository().addComment(task.id, QStringLiteral("Booked for 9"), QStringLiteral("Ann")));
    const db::TaskComment refused =
        await(repository().addComment(task.id, QStringLiteral("Seen, thanks"), QStringLiteral("Ann")));
    ASSERT_TRUE(waitUntil([&] { return panel->commentRows().size() == 2; }));
    // Records a push outcome for the second comment as if a sync had run: a text is the server's
    // reason for refusing, and nullopt means the comment was not refused.
    const auto record = [&](std::optional<QString> refusal) {
        await(appServices().databaseProvider.read().run([&](sql::Connection& c) {
            sync::recordPushOutcomes(c, {{QStringLiteral("taskcomment"), refused.id, refusal}});
        }));
    };
    // A hidden line reads as empty text. The row is looked up on each call instead of being kept,
    // as the panel may rebuild its rows when the comments change.
    const auto refusalShown = [&] {
        QLabel* line = panel->commentRows().at(1)->refusal();
        return line->isVisible() ? line->text() : QString();
    };
    EXPECT_TRUE(refusalShown().isEmpty()) << "nothing was refused yet";

    record(QStringLiteral("You can only view this item."));
    ASSERT_TRUE(waitUntil([&] { return !refusalShown().isEmpty(); }));
    // U+2068 and U+2069 isolate the server's text from the direction of the sentence around it, so
    // an English reason keeps its own order inside the Arabic line below.
    EXPECT_EQ(refusalShown(), u"Not sent — the server refused it: \u2068You can only view this item.\u2069");
    EXPECT_FALSE(panel->commentRows().at(0)->refusal()->isVisible());
    // No wait follows: the line must be in the new language as soon as setLocale() returns. Only
    // the panel's own words change, and the server's reason stays as it was sent.
    appServices().settings.setLocale(QStringLiteral("ar"));
    EXPECT_EQ(refusalShown(), u"لم يُرسَل — رفضه الخادم: \u2068You can only view this item.\u2069");
    appServices().settings.setLocale(QStringLiteral("en"));

    record(std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return refusalShown().isEmpty(); }));
}

TEST_F(TaskSidePanelTest, ActivityComesFromTheServerEachTimeItIsShown)
{
    signIn();
    await(repository().addComment(task.id, QStringLiteral("note"), QStringLiteral("Ann")));
    // The sync carries the task and the comment to the server. The feed is read from there, so
    // without this step it would have neither of them to list.
    await(appServices().syncServiceProvider.read().sync());

    QTest::mouseClick(panel->activitySegment(), Qt::LeftButton);
    EXPECT_FALSE(panel->commentField()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !activityWho().isEmpty(); }));
    // Newest first: the comment was added after the task was created.
    EXPECT_EQ(activityWho(), (QStringList{"Ann · commented", "Ann · created the task"}));
    const auto request = shell.server.lastRequest("/activity/");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->queryValue("limit"), "50");
    EXPECT_EQ(request->queryValue("task"), task.id.toStdString());

    QTest::mouseClick(panel->commentsSegment(), Qt::LeftButton);
    EXPECT_TRUE(panel->commentField()->isVisible());
    QTest::mouseClick(panel->activitySegment(), Qt::LeftButton);
    // Coming back to the segment asks the server again instead of showing the earlier answer,
    // hence two requests.
    EXPECT_TRUE(waitUntil([&] { return shell.server.requestCount("/activity/") == 2; }));
}

TEST_F(TaskSidePanelTest, TheBusyPageShowsWhileTheServerHoldsItsAnswer)
{
    signIn();
    // Held longer than the test runs; stopping the server ends the wait.
    shell.server.delayResponses(std::chrono::minutes(10), {.pathPrefix = "/activity/"});
    QTest::mouseClick(panel->activitySegment(), Qt::LeftButton);
    // Once the request is counted the server has it but has not answered, so the page checked
    // below belongs to a running fetch and not to one that has yet to start.
    ASSERT_TRUE(waitUntil([&] { return shell.server.requestCount("/activity/") == 1; }));
    drainEvents();
    EXPECT_NE(qobject_cast<BusyPage*>(panel->activityPage()), nullptr);
}

TEST_F(TaskSidePanelTest, AMalformedOrFailedAnswerShowsInPlaceOfTheList)
{
    signIn();
    // An object where the panel expects an array, so the answer fails as a whole although its
    // status is 200.
    shell.server.respondWith(200, Json{{"items", "not a list"}}, {.pathPrefix = "/activity/"});
    QTest::mouseClick(panel->activitySegment(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->activityPage() == panel->activityErrorLabel(); }));
    EXPECT_FALSE(panel->activityErrorLabel()->text().isEmpty());

    shell.server.clearFaults();
    // One item that is no object spoils the whole answer, even though the item before it is
    // usable. describeActivity() by itself would give such an item a line of unknowns.
    shell.server.respondWith(200, Json::array({Json{{"op", "create"}}, Json(3)}),
                             {.pathPrefix = "/activity/"});
    // Leaving the segment and coming back is what makes the panel fetch again, so the new answer
    // has to be set up before these clicks.
    QTest::mouseClick(panel->commentsSegment(), Qt::LeftButton);
    QTest::mouseClick(panel->activitySegment(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->activityPage() == panel->activityErrorLabel(); }));

    shell.server.clearFaults();
    // Here the item is an object and only its fields are of the wrong kind, so the list is shown
    // and the fields read as unknown.
    shell.server.respondWith(200, Json::array({Json{{"op", nullptr}, {"at", 12}, {"title", 5}}}),
                             {.pathPrefix = "/activity/"});
    QTest::mouseClick(panel->commentsSegment(), Qt::LeftButton);
    QTest::mouseClick(panel->activitySegment(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return activityWho().size() == 1; }));
    EXPECT_EQ(activityWho(), QStringList{"? · changed a task"});

    shell.server.clearFaults();
    shell.server.respondWith(200, Json::array(), {.pathPrefix = "/activity/"});
    QTest::mouseClick(panel->commentsSegment(), Qt::LeftButton);
    QTest::mouseClick(panel->activitySegment(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->activityPage() == panel->activityEmptyLabel(); }));
    EXPECT_EQ(panel->activityEmptyLabel()->text(), "No activity yet.");
}

TEST_F(TaskSidePanelTest, TextTypedWhileACommentIsSentStays)
{
    QPlainTextEdit* field = panel->commentField();
    field->setPlainText(QStringLiteral("First"));
    QTest::keyClick(field, Qt::Key_Return);
    // Sending must have begun by the time the key press returns; the rest of the test relies on
    // changing the field while the send is still running.
    ASSERT_TRUE(panel->controller().sending());
    // The sent text replaced by the next comment before the first is stored.
    field->setPlainText(QStringLiteral("Second"));
    ASSERT_TRUE(waitUntil([&] { return !panel->controller().sending(); }));
    drainEvents();
    EXPECT_EQ(field->toPlainText(), u"Second");

    // Typed on after the sent text: only the sent text leaves.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(panel->controller().sending());
    // setPlainText() left the cursor at the start, so it is moved behind the sent text.
    // Shift+Return then breaks the line where a plain Return would send, and the field holds
    // "Second", a line break and "Third" while "Second" is on its way. Afterwards only "Third"
    // remains, so the line break leaves together with the sent text.
    field->moveCursor(QTextCursor::End);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("Third"));
    ASSERT_TRUE(waitUntil([&] { return !panel->controller().sending(); }));
    drainEvents();
    EXPECT_EQ(field->toPlainText(), u"Third");
    QStringList bodies;
    for (const db::TaskComment& comment : comments())
        bodies << comment.body;
    // The query asks for no order, so the bodies are sorted before they are compared. "Third" is
    // absent because it was typed but never sent.
    bodies.sort();
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
}

TEST_F(TaskSidePanelTest, AFailedSendKeepsTheTextAndThePanelUsable)
{
    // The trigger aborts each insert into task_comments, so the send starts normally and fails
    // only in the store.
    await(appServices().databaseProvider.read().run([](sql::Connection& c) {
        c.execute(QStringLiteral("CREATE TRIGGER refuse_comment BEFORE INSERT ON task_comments "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    panel->commentField()->setPlainText(QStringLiteral("lost?"));
    QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !panel->controller().sending(); }));
    drainEvents();
    EXPECT_TRUE(comments().empty());
    // The text has to survive the failure, and the button has to work again, so that the same
    // comment can be sent once more.
    EXPECT_EQ(panel->commentField()->toPlainText(), "lost?");
    EXPECT_FALSE(panel->controller().sending());
    EXPECT_TRUE(panel->sendButton()->isEnabled());
}

} // namespace
} // namespace tavrik::ui
