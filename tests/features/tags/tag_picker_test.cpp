/*
 * Checks a row of tag chips whose selection belongs to the caller. Clicking a chip makes the
 * picker report a new list of ids; the fixture records it in changes and hands it back through
 * setSelected, closing the loop a real caller would close. Tags themselves come from the
 * repository, so tests create or delete them there, or through the New tag prompt, and wait for
 * the chips to follow.
 */
#include "../shell/shell_fixture.h"
#include "shown_text.h"

#include "features/shared/prompt_text.h"
#include "features/tags/tag_picker.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class TagPickerTest : public ::testing::Test {
protected:
    TagPickerTest()
    {
        window.resize(600, 300);
        // The callback reads the picker member, which is assigned only once the constructor
        // returns; that holds because reports come from later clicks.
        picker = new TagPicker(
            TagPicker::servicesOf(appServices()), appServices().localizationProvider.read(),
            [this](const QStringList& ids) {
                changes << ids;
                picker->setSelected(ids);
            },
            &window);
        window.show();
        waitUntil([&] { return !appServices().tagsProvider.value().loading; });
    }
    Providers& appServices() { return *fixture.appServices; }
    repo::Repository& repository() { return appServices().repositoryProvider.read(); }
    QStringList chipTexts() const
    {
        QStringList texts;
        for (QPushButton* chip : picker->tagChips())
            texts << chip->text();
        return texts;
    }
    void answerPrompt(const QString& text)
    {
        drainEvents();
        // One that has closed may not have gone yet.
        PromptTextDialog* prompt = nullptr;
        // Runs through all prompts without stopping, so the last visible one is answered.
        for (auto* shown : window.findChildren<PromptTextDialog*>())
            if (shown->isVisible())
                prompt = shown;
        ASSERT_NE(prompt, nullptr);
        prompt->field()->setText(text);
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        drainEvents();
    }

    test::ShellFixture fixture;
    QWidget window;
    TagPicker* picker = nullptr;
    QList<QStringList> changes;
};

TEST_F(TagPickerTest, ChipsToggleTheCallersSet)
{
    EXPECT_TRUE(picker->tagChips().isEmpty()) << "only New tag without tags";
    EXPECT_EQ(picker->newTagChip()->text(), u"New tag");
    const db::Tag home = await(repository().createTag(QStringLiteral("home")));
    const db::Tag work = await(repository().createTag(QStringLiteral("work")));
    ASSERT_TRUE(waitUntil([&] { return chipTexts().size() == 2; }));
    EXPECT_EQ(chipTexts(), (QStringList{QStringLiteral("#home"), QStringLiteral("#work")}));

    // The selection starts with an id that no tag has, followed by home. Clicking work appends its
    // id and gives three entries; clicking home then removes just that one, leaving the unknown id
    // first and work second. A picker that rebuilt the set from its chips would lose the unknown
    // id.
    picker->setSelected({QStringLiteral("gone-elsewhere"), home.id});
    EXPECT_TRUE(picker->tagChips()[0]->isChecked());
    QTest::mouseClick(picker->tagChips()[1], Qt::LeftButton);
    EXPECT_EQ(changes.last(), (QStringList{QStringLiteral("gone-elsewhere"), home.id, work.id}))
        << "an id without a live tag keeps its place";
    QTest::mouseClick(picker->tagChips()[0], Qt::LeftButton);
    EXPECT_EQ(changes.last(), (QStringList{QStringLiteral("gone-elsewhere"), work.id}));
    EXPECT_FALSE(picker->tagChips()[0]->isChecked());

    await(repository().deleteTag(work));
    ASSERT_TRUE(waitUntil([&] { return chipTexts() == QStringList{QStringLiteral("#home")}; }));
}

TEST_F(TagPickerTest, ATagNameShowsAsItIsOnItsChip)
{
    await(repository().createTag(test::hostileName));
    ASSERT_TRUE(waitUntil([&] { return picker->tagChips().size() == 1; }));
    const QString text = picker->tagChips()[0]->text();
    // Qt reads an ampersand in a button's text as a mnemonic marker, so the raw text may differ
    // from what the user sees. The name is therefore compared in its shown form, and the raw text
    // is checked separately for a mnemonic.
    EXPECT_EQ(test::shownButtonText(text), QStringLiteral("#") + test::hostileName);
    EXPECT_FALSE(test::makesMnemonic(text));
}

TEST_F(TagPickerTest, NewTagIsStoredAtOnceSelectedAndSyncedLater)
{
    QTest::mouseClick(picker->newTagChip(), Qt::LeftButton);
    answerPrompt(QStringLiteral("  "));
    EXPECT_TRUE(changes.isEmpty()) << "a blank answer changes nothing";

    // Counted after the blank answer, so that only creating the real tag can raise the number.
    const int timersBefore = fixture.timers.activeCount();
    QTest::mouseClick(picker->newTagChip(), Qt::LeftButton);
    answerPrompt(QStringLiteral(" errands "));
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    // Reads the table itself rather than the chips: exactly one row also proves that the blank
    // answer stored nothing.
    const auto tags = await(appServices().databaseProvider.read().run([](sql::Connection& db) {
        return db.select(QStringLiteral("SELECT id, name FROM tags"), {}).size();
    }));
    EXPECT_EQ(tags, 1u);
    ASSERT_TRUE(waitUntil([&] { return chipTexts() == QStringList{QStringLiteral("#errands")}; }));
    EXPECT_EQ(changes.last().size(), 1);
    EXPECT_TRUE(picker->tagChips()[0]->isChecked()) << "selected at once";
    EXPECT_GT(fixture.timers.activeCount(), timersBefore) << "a sync is scheduled";
}

} // namespace
} // namespace tavrik::ui
