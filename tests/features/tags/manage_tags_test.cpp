/*
 * Drives the tag management dialog with simulated clicks and checks the outcome on screen and in
 * the database. The fixture opens the dialog over a shown window and waits for the tags to load;
 * the test then clicks a button, answers the prompt it opens and waits for the shown names to
 * follow. Counting rows in pending_mutations tells an answer that was written from one that was
 * ignored, which the screen alone could not show for an unchanged name.
 */
#include "../shell/shell_fixture.h"

#include "features/shared/prompt_text.h"
#include "features/tags/manage_tags_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class ManageTagsTest : public ::testing::Test {
protected:
    ManageTagsTest()
    {
        window.resize(800, 600);
        window.show();
        dialog = showManageTagsDialog(&window, ManageTagsController::servicesOf(appServices()),
                                      appServices().localizationProvider.read());
        // The dialog opens before the tags are in, so without this wait the first check of the
        // empty text could run against a list still loading.
        waitUntil([&] { return !appServices().tagsProvider.value().loading; });
        drainEvents();
    }
    Providers& appServices() { return *fixture.appServices; }
    repo::Repository& repository() { return appServices().repositoryProvider.read(); }
    // The prompt open over the dialog: one that has closed may not have gone yet.
    PromptTextDialog* shownPrompt() const
    {
        for (auto* prompt : dialog->findChildren<PromptTextDialog*>())
            if (prompt->isVisible())
                return prompt;
        return nullptr;
    }
    // Answers the prompt that the last tap opened.
    void answer(const QString& text)
    {
        drainEvents();
        auto* prompt = shownPrompt();
        // A missing prompt ends only this helper, as a fatal gtest assertion returns from its own
        // function; the test body carries on and fails further down.
        ASSERT_NE(prompt, nullptr);
        prompt->field()->setText(text);
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        drainEvents();
    }
    int queued(const char* entity)
    {
        return await(appServices().databaseProvider.read().run([entity](sql::Connection& db) {
            return int(db.select(QStringLiteral("SELECT seq FROM pending_mutations WHERE entity = ?"),
                                 {sql::toValue(QString::fromLatin1(entity))})
                           .size());
        }));
    }

    test::ShellFixture fixture;
    QWidget window;
    ManageTagsDialog* dialog = nullptr;
};

TEST_F(ManageTagsTest, TagsAreCreatedRenamedAndDeletedThroughTheWritePath)
{
    EXPECT_FALSE(dialog->emptyText()->isHidden());
    EXPECT_TRUE(dialog->shownNames().isEmpty());

    // Three answers give two tags: blanks alone write nothing, "  urgent " is stored trimmed, and
    // a second "urgent" is accepted because names need not be unique. Hence two shown names and
    // two queued mutations.
    QTest::mouseClick(dialog->newTagButton(), Qt::LeftButton);
    answer(QStringLiteral("   "));
    QTest::mouseClick(dialog->newTagButton(), Qt::LeftButton);
    answer(QStringLiteral("  urgent "));
    QTest::mouseClick(dialog->newTagButton(), Qt::LeftButton);
    answer(QStringLiteral("urgent"));
    ASSERT_TRUE(waitUntil([&] { return dialog->shownNames().size() == 2; }));
    EXPECT_EQ(dialog->shownNames(), (QStringList{QStringLiteral("#urgent"), QStringLiteral("#urgent")}));
    EXPECT_TRUE(dialog->emptyText()->isHidden());
    EXPECT_EQ(queued("tag"), 2);

    // The same name again writes nothing; a new one renames.
    QTest::mouseClick(dialog->renameButton(0), Qt::LeftButton);
    drainEvents();
    auto* prompt = shownPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->field()->text(), u"urgent");
    EXPECT_EQ(prompt->confirmButton()->text(), u"Create");
    answer(QStringLiteral("urgent"));
    EXPECT_EQ(queued("tag"), 2);
    QTest::mouseClick(dialog->renameButton(0), Qt::LeftButton);
    answer(QStringLiteral("later"));
    ASSERT_TRUE(waitUntil([&] { return dialog->shownNames().contains(QStringLiteral("#later")); }));

    QTest::mouseClick(dialog->deleteButton(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->shownNames().size() == 1; }));
    // Index 0 now means the tag that was left over. Clicking before the list has shrunk to one
    // could hit the button of the tag already deleted.
    QTest::mouseClick(dialog->deleteButton(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->shownNames().isEmpty(); }));
    EXPECT_FALSE(dialog->emptyText()->isHidden());
}

} // namespace
} // namespace tavrik::ui
