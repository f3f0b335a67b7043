/*
 * Runs the task editor and its people list against a fixture server and checks what arrives at the
 * far end: the server's own row for the edit, and the names offered to the user for the
 * organisation. Both tests sign in first, since the session tokens have to be stored and loaded
 * before the app talks to the server. A save ends with the saved signal on the local side, and the
 * sync awaited after it is what carries the edit over.
 */
#include "editor_fixture.h"

#include "features/task_editor/editor_providers.h"
#include "features/task_editor/task_editor_controller.h"

#include <QSignalSpy>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

class TaskEditorServerTest : public test::EditorFixture {
protected:
    // Puts both tokens in the secure store before loadTokens() runs, and returns the server's id
    // of the user, which the membership calls take.
    qint64 signIn()
    {
        const auto user = fixture.server.createSignedInUser("ana@example.org", "Ana");
        fixture.secureStore.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
        fixture.secureStore.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
        await(appServices().apiClientProvider.read().loadTokens());
        return user.id;
    }
};

TEST_F(TaskEditorServerTest, ASavedEditReachesTheServerWithItsRepetitionAndAssignees)
{
    signIn();
    const db::Task task = addTask(QStringLiteral("Weekly report"));
    TaskEditorController editor(TaskEditorController::servicesOf(appServices()), task.id);
    editor.load();
    ASSERT_TRUE(waitUntil([&] { return !editor.isLoading(); }));
    editor.setTitle(QStringLiteral("Weekly report, team"));
    editor.setAssignees({QStringLiteral("Ann"), QStringLiteral("Bob")});
    editor.setRecurrence(QStringLiteral("weekly"));
    editor.setRemind(true);
    editor.setReminderTime(QTime(16, 0));
    // The spy is attached before save(), so a signal sent early is still counted.
    QSignalSpy saved(&editor, &TaskEditorController::saved);
    ASSERT_TRUE(editor.save());
    ASSERT_TRUE(waitUntil([&] { return saved.count() == 1; }));

    await(appServices().syncServiceProvider.read().sync());
    const auto row = fixture.server.row("task", task.id.toStdString());
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["title"], "Weekly report, team");
    EXPECT_EQ((*row)["assignee"], "Ann");
    EXPECT_EQ((*row)["assignees"], R"(["Ann","Bob"])");
    EXPECT_EQ((*row)["recurrence"], "weekly");
    // No weekday was chosen above, so this value is filled in without the caller's help once the
    // recurrence is weekly.
    EXPECT_EQ((*row)["recur_weekday"], 1);
    EXPECT_EQ((*row)["reminder_time"], "16:00");
}

TEST_F(TaskEditorServerTest, PeopleOfTheOrganisationAreOfferedAsNames)
{
    const qint64 me = signIn();
    const qint64 colleague = fixture.server.createUser("bea@example.org", "Bea Long");
    const qint64 organisation = fixture.server.createOrganisation("Acme");
    fixture.server.addOrganisationMember(organisation, me);
    fixture.server.addOrganisationMember(organisation, colleague);

    auto& people = EditorProviders::of(appServices()).peopleProvider;
    people.value();
    ASSERT_TRUE(waitUntil([&] { return !people.value().loading; }));
    ASSERT_TRUE(people.value().hasData()) << people.value().error.value_or(QString()).toStdString();
    // Two members were added but one name is expected: the signed-in user is left out of the
    // people on offer.
    ASSERT_EQ(people.value().data->size(), 1u);
    EXPECT_EQ((*people.value().data)[0]["name"], "Bea Long");
}

} // namespace
} // namespace tavrik::ui
