#include "note_screen_fixture.h"

#include "features/notes/note_block_render.h"
#include "features/notes/note_editor.h"
#include "features/meetings/meeting_header.h"
#include "features/notes/note_preview.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::drainEvents;
using test::waitUntil;
using namespace std::chrono_literals;

class NoteScreenTest : public test::NoteScreenFixture {
protected:
    QModelIndex row(NoteScreen* screen, int r) { return screen->preview()->blocksModel()->index(r); }
    // A point inside the row's laid-out block, relative to the block's own top left.
    QPoint inRow(NoteScreen* screen, int r, QPointF inBlock)
    {
        return screen->preview()->visualRect(row(screen, r)).topLeft() + QPoint(0, 2) + inBlock.toPoint();
    }
    void tap(NoteScreen* screen, QPoint at)
    {
        QTest::mouseClick(screen->preview()->viewport(), Qt::LeftButton, {}, at);
        drainEvents();
    }
    // Runs the steps put off to the next frame.
    void nextFrame() { advance(1ms); }
    const RenderedNoteBlock& rendered(NoteScreen* screen, int r)
    {
        return screen->preview()->blockDelegate()->rendered(row(screen, r));
    }
};

TEST_F(NoteScreenTest, TappingABlockEditsAtItsStartAndBelowTheBlocksAtTheEnd)
{
    NoteScreen* screen = openNote(makeNote("n", "a\n\nb").id);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isEditing());
    EXPECT_FALSE(screen->stickyButton()->isVisible());
    EXPECT_EQ(screen->editButton()->toolTip(), u"Edit");

    tap(screen, inRow(screen, 1, {4, 6}));
    nextFrame();
    ASSERT_TRUE(screen->isEditing());
    EXPECT_TRUE(screen->editor()->hasFocus());
    EXPECT_EQ(screen->editor()->textCursor().position(), 3);
    EXPECT_EQ(screen->editButton()->toolTip(), u"Done editing (preview)");

    QTest::keyClick(screen->editor(), Qt::Key_Escape);
    drainEvents();
    ASSERT_FALSE(screen->isEditing());
    tap(screen, QPoint(20, screen->preview()->viewport()->height() - 5));
    nextFrame();
    ASSERT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->editor()->textCursor().position(), 4);
}

TEST_F(NoteScreenTest, EscapeKeepsABlankNoteInTheTextInput)
{
    NoteScreen* screen = openNote(makeNote("n", " \n").id);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isEditing());
    EXPECT_FALSE(screen->editor()->hasFocus());
    QTest::keyClick(screen->editor(), Qt::Key_Escape);
    screen->editButton()->click();
    drainEvents();
    EXPECT_TRUE(screen->isEditing());

    // Pasted Windows line ends are stored as "\n".
    screen->editor()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb"));
    screen->editor()->selectAll();
    screen->editor()->paste();
    advance(600ms);
    settle();
    EXPECT_EQ(storedNote(screen->controller().noteId()).body, u"a\nb");
    QTest::keyClick(screen->editor(), Qt::Key_Escape);
    drainEvents();
    EXPECT_FALSE(screen->isEditing());
}

TEST_F(NoteScreenTest, TappingACheckboxTicksItAndStaysInTheReadingView)
{
    const db::Note note = makeNote("n", "- [ ] milk\n- [x] bread");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(rendered(screen, 1).checkboxes().size(), 1u);
    tap(screen, inRow(screen, 1, rendered(screen, 1).checkboxes()[0].rect.center()));
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(screen->controller().editorText(), u"- [ ] milk\n- [ ] bread");
    tap(screen, inRow(screen, 0, rendered(screen, 0).checkboxes()[0].rect.center()));
    EXPECT_EQ(screen->controller().editorText(), u"- [x] milk\n- [ ] bread");
    EXPECT_TRUE(rendered(screen, 0).checkboxes()[0].ticked);
    advance(600ms);
    settle();
    EXPECT_EQ(storedNote(note.id).body, u"- [x] milk\n- [ ] bread");
}

TEST_F(NoteScreenTest, LinksOpenThroughTheOpenerOnlyForWebAndMail)
{
    NoteScreen* screen = openNote(
        makeNote("n", "https://example.org/page\n\n[bad](javascript:alert)\n\n[mail](mailto:ana@example.org)")
            .id);
    ASSERT_NE(screen, nullptr);
    const QPointF start(3, 8);
    tap(screen, inRow(screen, 0, start));
    tap(screen, inRow(screen, 2, start));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.org/page"), QUrl("mailto:ana@example.org")}));
    EXPECT_FALSE(screen->isEditing());

    tap(screen, inRow(screen, 1, start));
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(toastText(), u"Only web and e-mail links can be opened");
    EXPECT_FALSE(screen->isEditing());
}

TEST_F(NoteScreenTest, EachBlockTakesTheDirectionOfItsOwnText)
{
    NoteScreen* screen = openNote(makeNote("n", "مرحبا بالعالم\n\nHello world\n\n~~gone~~ | a |").id);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(rendered(screen, 0).direction(), Qt::RightToLeft);
    EXPECT_EQ(rendered(screen, 1).direction(), Qt::LeftToRight);
}

TEST(NoteBlockRenderTest, GitHubMarkdownWithRawHtmlShownAsText)
{
    EXPECT_EQ(renderableMarkdown(QStringLiteral("one\ntwo")), QStringLiteral("one  \ntwo"));
    EXPECT_EQ(renderableMarkdown(QStringLiteral("```\na\nb")), QStringLiteral("```\na\nb"));
    EXPECT_EQ(renderableMarkdown(QStringLiteral("| a |\n|---|")), QStringLiteral("| a |\n|---|"));
    const RenderedNoteBlock html(QStringLiteral("<b>bold</b> ~~struck~~ <img src=x>"), 300, QFont());
    EXPECT_TRUE(html.shownText().contains(u"<b>bold</b>")) << html.shownText().toStdString();
    EXPECT_TRUE(html.shownText().contains(u"<img src=x>"));
    EXPECT_FALSE(html.shownText().contains(u"~~"));
    const RenderedNoteBlock table(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |"), 300, QFont());
    EXPECT_FALSE(table.shownText().contains(u'|'));
    const RenderedNoteBlock tasks(QStringLiteral("- [ ] one\n- [x] two"), 300, QFont());
    ASSERT_EQ(tasks.checkboxes().size(), 2u);
    EXPECT_FALSE(tasks.checkboxes()[0].ticked);
    EXPECT_TRUE(tasks.checkboxes()[1].ticked);
    EXPECT_EQ(tasks.checkboxAt(tasks.checkboxes()[1].rect.center()), 1);
}

TEST_F(NoteScreenTest, DeletingClosesThePageAndUndoRestoresIt)
{
    const db::Note note = makeNote("n", "keep me");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    screen->controller().setEditorText(QStringLiteral("typed"));
    screen->choose(QStringLiteral("delete"));
    ASSERT_TRUE(waitUntil([&] { return currentPath() == u"/"; }));
    advance(600ms);
    settle();
    EXPECT_TRUE(storedNote(note.id).deletedAt);
    EXPECT_EQ(toastText(), u"Note deleted");
    Toast::current(router.get())->actionButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !storedNote(note.id).deletedAt; }));
    EXPECT_EQ(storedNote(note.id).body, u"keep me");
}

TEST_F(NoteScreenTest, ImportTakesTheBodyBelowTheTitleLineAndUndoPutsItBack)
{
    const db::Note note = makeNote("Mine", "before");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    screen->setTextFilePicker([](QWidget*, TextFilePickHandler done) {
        done({PickedTextFile{QStringLiteral("plan.md"), QStringLiteral("# Plan\n\nstep one\nstep two")}, {}});
    });
    screen->choose(QStringLiteral("import"));
    ASSERT_TRUE(waitUntil([&] { return storedNote(note.id).body == u"step one\nstep two"; }));
    EXPECT_EQ(storedNote(note.id).title, u"Mine");
    EXPECT_EQ(screen->controller().editorText(), u"step one\nstep two");
    EXPECT_FALSE(screen->isEditing());
    ASSERT_TRUE(waitUntil([&] { return toastText() == u"Imported plan.md"; }));
    Toast::current(router.get())->actionButton()->click();
    EXPECT_TRUE(waitUntil([&] { return storedNote(note.id).body == u"before"; }));
    EXPECT_EQ(screen->controller().editorText(), u"before");
}

TEST_F(NoteScreenTest, MenuFollowsTheNote)
{
    const db::Note note = makeNote("n", "x");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    const auto texts = [screen] {
        QStringList shown;
        QMenu* menu = screen->buildMenu();
        for (QAction* action : menu->actions())
            shown << action->text();
        delete menu;
        return shown;
    };
    EXPECT_EQ(texts().size(), 12);
    EXPECT_TRUE(texts().contains(u"Pin to top"));
    EXPECT_TRUE(texts().contains(u"Convert to a meeting"));
    screen->choose(QStringLiteral("pin"));
    screen->choose(QStringLiteral("kind"));
    ASSERT_TRUE(waitUntil([&] { return texts().contains(u"Unpin"); }));
    ASSERT_TRUE(waitUntil([&] { return texts().contains(u"Convert to a note"); }));
    EXPECT_TRUE(waitUntil([&] { return !screen->meetingHeader()->isHidden(); }));
}

} // namespace
} // namespace tavrik::ui
