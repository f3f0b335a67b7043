/*
 * Tests the field where names are typed, suggested and taken away again. The editor reports each
 * changed list to a callback, which here counts the call, keeps the list in last and hands it back
 * through setNames(), as the owner of the names would. Suggestions come from a provider whose
 * future is ready at once, holding three people or, with failPeople set, an error.
 */
#include "editor_fixture.h"
#include "shown_text.h"

#include "features/task_editor/names_editor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::drainEvents;
using test::waitUntil;

class NamesEditorTest : public test::EditorFixture {
protected:
    NamesEditorTest()
        : people([this] { return peopleFuture(); })
    {
        editor = new NamesEditor(people, appServices().localizationProvider.read(),
                                 [this](const QStringList& names) {
                                     // Runs after the constructor has assigned editor, which it
                                     // reaches through this; a copy of the pointer taken here
                                     // would still be null.
                                     ++calls;
                                     last = names;
                                     editor->setNames(names);
                                 });
        editor->resize(400, 300);
        editor->show();
    }
    // The editor has no parent to delete it. Doing it here, before the members go, keeps people
    // alive as long as the editor.
    ~NamesEditorTest() override { delete editor; }
    QFuture<std::vector<Json>> peopleFuture()
    {
        if (failPeople)
            return QtFuture::makeExceptionalFuture<std::vector<Json>>(
                std::make_exception_ptr(std::runtime_error("offline")));
        return QtFuture::makeReadyFuture(std::vector<Json>{
            {{"name", "Ann Lee"}, {"username", "alee"}, {"email", "ann@corp.example"}},
            {{"name", "Bob Stone"}, {"username", "bstone"}, {"email", "bob@corp.example"}},
            {{"name", toStd(test::hostileName)}, {"username", "ab"}, {"email", "ab@home.example"}},
        });
    }
    void type(const QString& text)
    {
        editor->input()->setFocus();
        QTest::keyClicks(editor->input(), text);
        drainEvents();
    }

    // Declared before people, whose maker reads it, so it is set by the time people is built.
    bool failPeople = false;
    FutureProvider<std::vector<Json>> people;
    NamesEditor* editor = nullptr;
    int calls = 0;
    QStringList last;
};

TEST_F(NamesEditorTest, SuggestionsFollowTypingAndAClickAddsTheName)
{
    EXPECT_EQ(editor->input()->placeholderText(), u"Name…");
    // For Bob Stone "bst" occurs in the username bstone and not in the name, so the search must
    // cover usernames.
    type(QStringLiteral("bst"));
    ASSERT_TRUE(
        waitUntil([&] { return editor->shownSuggestions() == QStringList{QStringLiteral("Bob Stone")}; }));
    QTest::mouseClick(editor->suggestionButton(0), Qt::LeftButton);
    EXPECT_EQ(last, QStringList{QStringLiteral("Bob Stone")});
    EXPECT_TRUE(editor->input()->text().isEmpty());

    // Matches the addresses of both Ann and Bob; Bob is missing because he was just added.
    type(QStringLiteral("corp"));
    EXPECT_EQ(editor->shownSuggestions(), QStringList{QStringLiteral("Ann Lee")})
        << "a chosen name is never offered";
}

TEST_F(NamesEditorTest, ASuggestedNameShowsAsItIsOnItsButtonAndTip)
{
    // Finds the person by address, so the name itself need not be typed.
    type(QStringLiteral("ab@home"));
    ASSERT_TRUE(waitUntil([&] { return editor->shownSuggestions() == QStringList{test::hostileName}; }));
    QPushButton* button = editor->suggestionButton(0);
    // Qt reads an ampersand in a button's text as a mnemonic and may take a tip for rich text, so
    // the same name needs its own treatment in each place.
    EXPECT_EQ(test::shownButtonText(button->text()), test::hostileName);
    EXPECT_FALSE(test::makesMnemonic(button->text()));
    EXPECT_EQ(test::shownToolTip(button->toolTip()), test::hostileName);
}

TEST_F(NamesEditorTest, FreeTextNamesDuplicatesAndDeletingTheFirstOfTwo)
{
    type(QStringLiteral("  Zed  "));
    QTest::keyClick(editor->input(), Qt::Key_Return);
    EXPECT_EQ(last, QStringList{QStringLiteral("Zed")});

    type(QStringLiteral("Zed"));
    QTest::keyClick(editor->input(), Qt::Key_Return);
    // The count stays at the 1 from the first Zed, and the text is left in the field for the user
    // to change.
    EXPECT_EQ(calls, 1) << "a name already there is not added again";
    EXPECT_EQ(editor->input()->text(), u"Zed");

    editor->setNames({QStringLiteral("Kim"), QStringLiteral("Lou"), QStringLiteral("Kim")});
    // Chip 2 is the second Kim, but removal goes by name and takes the first match: Kim, Lou, Kim
    // becomes Lou, Kim.
    QTest::mouseClick(editor->chipDeleteButton(2), Qt::LeftButton);
    EXPECT_EQ(last, (QStringList{QStringLiteral("Lou"), QStringLiteral("Kim")})) << "the first Kim goes";
}

TEST_F(NamesEditorTest, PeopleThatFailToLoadOnlyRemoveTheSuggestions)
{
    failPeople = true;
    // Setting the flag does not touch what the provider may already hold; it has to ask again to
    // meet the error. "ann" would otherwise suggest Ann Lee.
    people.invalidate();
    type(QStringLiteral("ann"));
    EXPECT_TRUE(editor->shownSuggestions().isEmpty());
    QTest::keyClick(editor->input(), Qt::Key_Return);
    EXPECT_EQ(last, QStringList{QStringLiteral("ann")});
}

} // namespace
} // namespace tavrik::ui
