/*
 * Drives a note page through a real widget tree and checks what the user sees against what the
 * database holds. A typical case stores a note, opens it, acts by mouse, key or menu id, lets the
 * fixture's clock run past the autosave's 600 ms, and reads the note back. Page tests share the
 * router, clipboard and application services, so steps that depend on put-off work must move the
 * clock or drain events before they check. Further cases build rendered blocks and the block model
 * directly, with no page, to check layout, direction and row flags.
 */
#include "note_screen_fixture.h"

#include "core/theme/keyboard_focus.h"
#include "features/meetings/meeting_header.h"
#include "features/notes/note_block_render.h"
#include "features/notes/note_editor.h"
#include "features/notes/note_preview.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/color_picker.h"
#include "features/shared/master_detail.h"
#include "text_placement.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;
using namespace std::chrono_literals;

// Adds to the shared fixture the ways to reach into a page: points inside a rendered block, and
// buttons inside dialogs and sheets. The dialog helpers return an AssertionResult rather than
// asserting, so a caller can chain them and still report which step failed.
class NoteScreenTest : public test::NoteScreenFixture {
protected:
    QModelIndex row(NoteScreen* screen, int r) { return screen->preview()->blocksModel()->index(r); }
    // A point inside the row's laid-out block, relative to the block's own top left.
    QPoint inRow(NoteScreen* screen, int r, QPointF inBlock)
    {
        // Clicks are sent to the preview's viewport, so the block's origin is added to turn a
        // point such as (4, 6) in the block into the point to be clicked.
        return screen->preview()->blockOrigin(row(screen, r)) + inBlock.toPoint();
    }
    void tap(NoteScreen* screen, QPoint at)
    {
        // The click goes to the viewport, as a scroll area takes its mouse input there. Draining
        // afterwards runs what the click has queued, but a step put off to the next frame still
        // needs nextFrame().
        QTest::mouseClick(screen->preview()->viewport(), Qt::LeftButton, {}, at);
        drainEvents();
    }
    // Runs the steps put off to the next frame.
    void nextFrame() { advance(1ms); }
    // Gives a reference to what the delegate holds, so tests ask again after an edit instead of
    // keeping the old result, whose boxes would describe the earlier text.
    const RenderedNoteBlock& rendered(NoteScreen* screen, int r)
    {
        return screen->preview()->blockDelegate()->rendered(row(screen, r));
    }
    // A dialog, or a card over the window, of that name.
    static QWidget* shownWindow(const QString& name)
    {
        // allWidgets() covers the whole process, including hidden widgets that share the name, so
        // the visibility test comes with the name test. The first match wins, and null means
        // nothing of that name is on screen yet.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->isVisible() && widget->objectName() == name)
                return widget;
        }
        return nullptr;
    }
    // Confirms the dialog of that name once it shows, with the value it opened with.
    static ::testing::AssertionResult confirm(const QString& name)
    {
        // The wait's predicate assigns this pointer on each try, so once waitUntil succeeds it
        // holds the dialog that was found and can be used without a second search.
        QWidget* dialog = nullptr;
        if (!waitUntil([&] { return (dialog = shownWindow(name)) != nullptr; }))
            return ::testing::AssertionFailure() << name.toStdString() << " is not shown";
        // Precondition: the dialog has a push button named "filledButton", since the result of the
        // search is used without a null check.
        dialog->findChild<QPushButton*>(QStringLiteral("filledButton"))->click();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult inSheet(const std::function<QAbstractButton*(QWidget* content)>& find)
    {
        // The sheet is looked up over the router's window and may open late, hence the wait. The
        // callback then picks the button from the sheet's content; null from it becomes a failure,
        // so a missing entry is reported instead of crashing the run.
        BottomSheet* sheet = nullptr;
        if (!waitUntil([&] { return (sheet = BottomSheet::openOver(router.get())) != nullptr; }))
            return ::testing::AssertionFailure() << "no sheet is shown";
        QAbstractButton* button = find(sheet->content());
        if (!button)
            return ::testing::AssertionFailure() << "the sheet has no such entry";
        button->click();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(NoteScreenTest, TappingABlockEditsAtItsStartAndBelowTheBlocksAtTheEnd)
{
    // In "a\n\nb" the characters stand at a=0, the line ends at 1 and 2, and b=3. Row 1 is the
    // block "b", so a tap on it should put the cursor at 3, and a tap below the blocks at the
    // text's end, 4.
    NoteScreen* screen = openNote(makeNote("n", "a\n\nb").id);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isEditing());
    EXPECT_FALSE(screen->stickyButton()->isVisible());
    EXPECT_EQ(screen->editButton()->toolTip(), u"Edit");

    // The tap only starts the change to editing; focus and cursor are checked after the next
    // frame, when the put-off steps have run.
    tap(screen, inRow(screen, 1, {4, 6}));
    nextFrame();
    ASSERT_TRUE(screen->isEditing());
    EXPECT_TRUE(screen->editor()->hasFocus());
    EXPECT_EQ(screen->editor()->textCursor().position(), 3);
    EXPECT_EQ(screen->editButton()->toolTip(), u"Done editing (preview)");

    QTest::keyClick(screen->editor(), Qt::Key_Escape);
    drainEvents();
    ASSERT_FALSE(screen->isEditing());
    // Five pixels above the viewport's lower edge is far below two one-line blocks, so this tap
    // hits the empty space and not a block.
    tap(screen, QPoint(20, screen->preview()->viewport()->height() - 5));
    nextFrame();
    ASSERT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->editor()->textCursor().position(), 4);
}

TEST_F(NoteScreenTest, EscapeKeepsABlankNoteInTheTextInput)
{
    // A space and a line end count as blank, so the page opens in the text input. Neither Escape
    // nor the edit button may leave it, as the reading view would have nothing to show.
    NoteScreen* screen = openNote(makeNote("n", " \n").id);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isEditing());
    QTest::keyClick(screen->editor(), Qt::Key_Escape);
    screen->editButton()->click();
    drainEvents();
    EXPECT_TRUE(screen->isEditing());

    // Pasted Windows line ends are stored as "\n".
    screen->editor()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb"));
    screen->editor()->selectAll();
    screen->editor()->paste();
    // Passes the autosave's wait, then lets the write finish, so that the stored body can be
    // compared.
    advance(600ms);
    settle();
    EXPECT_EQ(storedNote(screen->controller().noteId()).body, u"a\nb");
    // The same key that was refused above works now, because the note has visible text.
    QTest::keyClick(screen->editor(), Qt::Key_Escape);
    drainEvents();
    EXPECT_FALSE(screen->isEditing());
}

// A note opens to be written only while it is blank, as a new one: then typing goes into it at once, and
// a Space is typed, not pressed on a button of the bar.
TEST_F(NoteScreenTest, ABlankNoteTakesTypingAtOnceAndANoteWithTextOpensToBeRead)
{
    const db::Note blank = makeNote("n", QString());
    NoteScreen* screen = openNote(blank.id);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isEditing());
    // Focus is given to the editor in a put-off step, so the frame has to pass before it can be
    // checked.
    nextFrame();
    ASSERT_TRUE(screen->editor()->hasFocus());
    // The keys go to whichever widget has the focus, not to the editor by name. Were a button of
    // the bar focused, the spaces in the text would press it, and the path check below would show
    // it if the page had been left.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("milk and eggs"));
    EXPECT_EQ(screen->editor()->toPlainText(), u"milk and eggs");
    EXPECT_EQ(currentPath(), QStringLiteral("/note/") + blank.id);

    NoteScreen* written = openNote(makeNote("m", "Kept").id);
    ASSERT_NE(written, nullptr);
    // Lets a put-off focus change happen first; without it the checks below could pass just
    // because nothing had run yet.
    nextFrame();
    EXPECT_FALSE(written->isEditing());
    EXPECT_FALSE(written->editor()->hasFocus());
}

// The focus can land on the back arrow unseen, as the window is made active again after a dialog: a key
// pressed there must not close the page. Once Tab has put its frame on it, Space leaves.
TEST_F(NoteScreenTest, SpaceLeavesThePageOnlyFromABackArrowThatShowsItHasTheKeyboard)
{
    useKeyboardFocusFrames(*qApp);
    const db::Note note = makeNote("n", "Kept");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    auto* back = screen->findChild<QToolButton*>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    // Qt sets this attribute on a window when focus is moved by keyboard. It is cleared so that
    // earlier key use cannot make the arrow show its frame, and the focus reason on the next step
    // then imitates a window made active again.
    router->setAttribute(Qt::WA_KeyboardFocusChange, false);
    back->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_FALSE(showsFocusFrame(back));
    QTest::keyClick(back, Qt::Key_Space);
    drainEvents();
    EXPECT_EQ(currentPath(), QStringLiteral("/note/") + note.id);

    // Backtab moves the focus off the arrow and Tab brings it back, so it arrives by keyboard.
    // Calling setFocus again would change nothing, as the arrow already has the focus.
    QTest::keyClick(back, Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(back->hasFocus());
    ASSERT_TRUE(showsFocusFrame(back));
    QTest::keyClick(back, Qt::Key_Space);
    drainEvents();
    EXPECT_EQ(currentPath(), u"/");
}

TEST_F(NoteScreenTest, TappingACheckboxTicksItAndStaysInTheReadingView)
{
    // Each list item is a row of its own, so row 1 holds only "bread" and its box has index 0
    // there, though it is the second box of the note. Unticking it must change the second line and
    // leave "milk" alone.
    const db::Note note = makeNote("n", "- [ ] milk\n- [x] bread");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(rendered(screen, 1).checkboxes().size(), 1u);
    tap(screen, inRow(screen, 1, rendered(screen, 1).checkboxes()[0].rect.center()));
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(screen->controller().editorText(), u"- [ ] milk\n- [ ] bread");
    tap(screen, inRow(screen, 0, rendered(screen, 0).checkboxes()[0].rect.center()));
    EXPECT_EQ(screen->controller().editorText(), u"- [x] milk\n- [ ] bread");
    // Rendered anew from the changed text: the box on screen has to follow the edit without the
    // page being opened again.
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
    // A point on the first letters of a block's first line. All three blocks begin with their
    // link, so the same point hits a link in rows 0, 1 and 2.
    const QPointF start(3, 8);
    tap(screen, inRow(screen, 0, start));
    tap(screen, inRow(screen, 2, start));
    // Rows 0 and 2 are tapped, and the list shows both addresses in that order. The page stays in
    // the reading view, so a tap on a link is not also taken as a tap on its block.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.org/page"), QUrl("mailto:ana@example.org")}));
    EXPECT_FALSE(screen->isEditing());

    tap(screen, inRow(screen, 1, start));
    // The count stays at 2: the javascript link never reaches the opener, and the user gets a
    // message instead.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(toastText(), u"Only web and e-mail links can be opened");
    EXPECT_FALSE(screen->isEditing());
}

TEST_F(NoteScreenTest, EachBlockTakesTheDirectionOfItsOwnText)
{
    NoteScreen* screen = openNote(makeNote("n", "مرحبا بالعالم\n\nHello world\n\n~~gone~~ | a |").id);
    ASSERT_NE(screen, nullptr);
    // Direction is asked per row, so an Arabic paragraph does not turn the English one below it in
    // the same note.
    EXPECT_EQ(rendered(screen, 0).direction(), Qt::RightToLeft);
    EXPECT_EQ(rendered(screen, 1).direction(), Qt::LeftToRight);
}

TEST_F(NoteScreenTest, TheTitleStandsBesideItsDotWhateverItsDirection)
{
    // The settings are shared, so English is put back by a guard, which also runs when an ASSERT
    // leaves the test early from inside the loops.
    const auto english = qScopeGuard([this] { appServices().settings.setLocale(QStringLiteral("en")); });
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        appServices().settings.setLocale(language);
        // Two interface languages by two title directions give four pages, so each title is seen
        // in a layout of its own direction and in one of the other.
        for (const char* title : {"خطة الأسبوع", "Weekly plan"}) {
            NoteScreen* screen = openNote(makeNote(title, "body").id);
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(test::textsAwayFromTheirStart(*screen), QStringList()) << language.toStdString();
        }
    }
}

TEST(NoteBlockRenderTest, GitHubMarkdownWithRawHtmlShownAsText)
{
    // Markdown joins single line ends into one paragraph; two spaces before the line end make it a
    // hard break, so lines stay as typed. Code fences, even unclosed ones, and table rows must not
    // get them.
    EXPECT_EQ(renderableMarkdown(QStringLiteral("one\ntwo")), QStringLiteral("one  \ntwo"));
    EXPECT_EQ(renderableMarkdown(QStringLiteral("```\na\nb")), QStringLiteral("```\na\nb"));
    EXPECT_EQ(renderableMarkdown(QStringLiteral("| a |\n|---|")), QStringLiteral("| a |\n|---|"));
    // Tags are shown as typed, while the tildes are used up as markup. Both are in one block, to
    // show that keeping HTML as text does not switch off the rest of the Markdown.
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
    // The way back from a point to a box: the centre of the second box gives its index, 1, counted
    // from zero in the block.
    EXPECT_EQ(tasks.checkboxAt(tasks.checkboxes()[1].rect.center()), 1);
}

// Each list item is a block of its own: its number is the one it is written with, and its bullet or
// number stands clear of its text.
TEST(NoteBlockRenderTest, ListItemsKeepTheirWrittenNumberAndStandClearOfTheirMarker)
{
    // The expected marker is the number with its delimiter, "." or ")", exactly as written; a
    // bullet has no number, so its marker text is empty.
    struct Case {
        QString block;
        QString marker;
    };
    const std::vector<Case> cases{
        {QStringLiteral("1. one"), QStringLiteral("1.")},
        {QStringLiteral("2. two"), QStringLiteral("2.")},
        {QStringLiteral("12) twelve"), QStringLiteral("12)")},
        {QStringLiteral("- bullet"), QString()},
    };
    for (const Case& c : cases) {
        const RenderedNoteBlock item(c.block, 300, QFont());
        ASSERT_EQ(item.markers().size(), 1u) << c.block.toStdString();
        EXPECT_EQ(item.markers()[0].number, c.marker);
        const QTextBlock text = item.document().begin();
        // Where the letters begin: the left edge of the first text block plus the offset of its
        // first line. At least 6 pixels must lie between that and the marker's right edge.
        const qreal textStart =
            item.document().documentLayout()->blockBoundingRect(text).left() + text.layout()->lineAt(0).x();
        EXPECT_GE(textStart - item.markers()[0].rect.right(), 6) << c.block.toStdString();
        // What is shown starts after the first space of the source: "12) twelve" shows "twelve",
        // so the marker is drawn apart and not kept in the text.
        EXPECT_TRUE(item.shownText().startsWith(c.block.mid(c.block.indexOf(u' ') + 1)));
    }
    // An indented item stays inside its parent's block, which then has two markers, the outer one
    // first.
    const RenderedNoteBlock nested(QStringLiteral("3. three\n   - inner"), 300, QFont());
    ASSERT_EQ(nested.markers().size(), 2u);
    EXPECT_EQ(nested.markers()[0].number, u"3.");
    EXPECT_TRUE(nested.markers()[1].number.isEmpty());
}

TEST(NoteBlockRenderTest, QuotesHaveABarAndTablesOneRuleBetweenCells)
{
    const RenderedNoteBlock quote(QStringLiteral("> said\n>\n> and more"), 300, QFont());
    ASSERT_EQ(quote.quoteBars().size(), 1u) << "one bar down the whole quote";
    // The quote has two paragraphs, and its single bar must reach to within a pixel of the block's
    // lower edge instead of ending at the first paragraph.
    EXPECT_GE(quote.quoteBars().front().bottom(), quote.height() - 1);
    const QTextBlock quoted = quote.document().begin();
    EXPECT_LT(quote.quoteBars().front().right(),
              quote.document().documentLayout()->blockBoundingRect(quoted).left() +
                  quoted.layout()->lineAt(0).x());
    const RenderedNoteBlock arabicQuote(QStringLiteral("> قال"), 300, QFont());
    ASSERT_EQ(arabicQuote.quoteBars().size(), 1u);
    // The block is 300 wide, so a left edge beyond 280 puts the bar in the last 20 pixels, on the
    // side where Arabic begins.
    EXPECT_GT(arabicQuote.quoteBars().front().left(), 280) << "at the start of a right-to-left quote";
    EXPECT_TRUE(RenderedNoteBlock(QStringLiteral("plain"), 300, QFont()).quoteBars().empty());

    const RenderedNoteBlock table(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |"), 300, QFont());
    const QList<QTextFrame*> frames = table.document().rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    const QTextTableFormat format = frames.front()->frameFormat().toTableFormat();
    // Collapsed borders with no spacing make neighbouring cells share one line; with either
    // missing, each cell would draw its own border and the rules would look double.
    EXPECT_TRUE(format.borderCollapse());
    EXPECT_EQ(format.cellSpacing(), 0);
    const RenderedNoteBlock arabicTable(QStringLiteral("| أ | ب |\n|---|---|\n| ١ | ٢ |"), 300, QFont());
    // value(0) gives null if no table was made, so the next check fails cleanly instead of reading
    // past an empty list.
    const QTextFrame* arabicFrame = arabicTable.document().rootFrame()->childFrames().value(0);
    ASSERT_NE(arabicFrame, nullptr);
    EXPECT_GT(arabicTable.document()
                  .documentLayout()
                  ->frameBoundingRect(const_cast<QTextFrame*>(arabicFrame))
                  .right(),
              290)
        << "at the right of a right-to-left block";
}

// A ticked box's "x" is no letter of the item: an Arabic item stays right to left, its box at its start.
TEST(NoteBlockRenderTest, ATickedArabicItemStaysRightToLeft)
{
    const RenderedNoteBlock open(QStringLiteral("- [ ] شراء الخبز"), 300, QFont());
    const RenderedNoteBlock ticked(QStringLiteral("- [x] شراء الحليب"), 300, QFont());
    for (const RenderedNoteBlock* item : {&open, &ticked}) {
        EXPECT_EQ(item->direction(), Qt::RightToLeft);
        ASSERT_EQ(item->checkboxes().size(), 1u);
        EXPECT_GT(item->checkboxes()[0].rect.left(), 250);
    }
    // The address holds Arabic letters but the shown word is "link". Only text that is read
    // decides the direction, so the block stays left to right.
    EXPECT_EQ(RenderedNoteBlock(QStringLiteral("[link](https://example.org/عربي)"), 300, QFont()).direction(),
              Qt::LeftToRight);
}

TEST(NoteBlocksModelTest, BlankLinesAndHeadingsSetBlocksAParagraphApart)
{
    NoteBlocksModel model;
    // Collects the flag of each row but the last. The text below makes five blocks and the model
    // has one row more, which is left out of the comparison.
    const auto apart = [&model] {
        QList<bool> flags;
        for (int row = 0; row < model.rowCount() - 1; ++row)
            flags << model.index(row).data(NoteBlocksModel::ApartRole).toBool();
        return flags;
    };
    model.setText(QStringLiteral("# Plan\nfirst\n\nsecond\n- a\n- b"), QStringLiteral("Empty"), QString());
    // A flag speaks of the gap above its row. "first" follows a heading and "second" follows a
    // blank line, so both are true; "# Plan" has nothing above it, and the two items follow their
    // neighbours directly.
    EXPECT_EQ(apart(), (QList<bool>{false, true, true, false, false}));

    QList<int> changedRows;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                         // Other roles may change with a new text as well; only changes that name
                         // the gap are recorded.
                         if (roles.contains(NoteBlocksModel::ApartRole))
                             changedRows << from.row();
                     });
    model.setText(QStringLiteral("# Plan\nfirst\n\nsecond\n- a\n\n- b"), QStringLiteral("Empty"), QString());
    EXPECT_EQ(apart(), (QList<bool>{false, true, true, false, true}));
    // The blank line added between the items affects only "- b", row 4. Its own text is the same
    // as before, so the model must notice that the gap alone has changed and say so for that row
    // only.
    EXPECT_EQ(changedRows, QList<int>{4});
}

TEST_F(NoteScreenTest, DeletingClosesThePageAndUndoRestoresIt)
{
    const db::Note note = makeNote("n", "keep me");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    // Leaves unsaved text behind when the note is deleted. The 600 ms that pass later would let a
    // leftover autosave write it; the stored body is still "keep me" after the undo.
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
    // Stands in for the file dialog and answers at once, from inside the call, so the import goes
    // through without a window.
    screen->setTextFilePicker([](QWidget*, TextFilePickHandler done) {
        done({PickedTextFile{QStringLiteral("plan.md"), QStringLiteral("# Plan\n\nstep one\nstep two")}, {}});
    });
    screen->choose(QStringLiteral("import"));
    // The file's "# Plan" line and the blank line under it are dropped from the body, and the
    // note's own title "Mine" is not replaced by the heading.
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
    // Builds the menu afresh on each call, since its entries depend on the note at that moment.
    // The caller owns the menu, so it is deleted here after its texts are copied.
    const auto texts = [screen] {
        QStringList shown;
        QMenu* menu = screen->buildMenu();
        for (QAction* action : menu->actions())
            shown << action->text();
        delete menu;
        return shown;
    };
    // QMenu::actions() also lists separators, so the 12 would include any of those.
    EXPECT_EQ(texts().size(), 12);
    EXPECT_TRUE(texts().contains(u"Pin to top"));
    EXPECT_TRUE(texts().contains(u"Convert to a meeting"));
    // Both choices are made without waiting between them; the two waits below show that the second
    // write does not undo the first.
    screen->choose(QStringLiteral("pin"));
    screen->choose(QStringLiteral("kind"));
    ASSERT_TRUE(waitUntil([&] { return texts().contains(u"Unpin"); }));
    ASSERT_TRUE(waitUntil([&] { return texts().contains(u"Convert to a note"); }));
    EXPECT_TRUE(waitUntil([&] { return !screen->meetingHeader()->isHidden(); }));
}

// "xyz" typed, an action's dialog opened within the autosave's 600 ms, the autosave and another window
// writing while it is open: the action writes only its own field, on the note as stored by then.
TEST_F(NoteScreenTest, AnActionWhoseDialogWasOpenMeanwhileKeepsWhatWasWrittenSince)
{
    const db::Project project = await(repository().createProject(QStringLiteral("Launch"), {}, {}, false));
    // The project sheet lists what this provider holds, so its data has to be there before the
    // sheet is opened.
    ASSERT_TRUE(waitUntil([&] { return appServices().projectsProvider.value().data.has_value(); }));
    // Keeps the import's handler, so the file can be handed over later, as if its dialog had
    // stayed open meanwhile.
    std::optional<TextFilePickHandler> fileDialog;
    // One row per action: start opens its dialog, finish answers it, done tells from the stored
    // note that the write has landed, and body is the text expected afterwards. Only the import
    // changes the body; the others must leave "old xyz".
    const struct {
        const char* name;
        std::function<void(NoteScreen*)> start;
        std::function<::testing::AssertionResult()> finish;
        std::function<bool(const db::Note&)> done;
        QString body;
    } actions[] = {
        {"reminder", [](NoteScreen* screen) { QTest::mouseClick(screen->reminderButton(), Qt::LeftButton); },
         [&] {
             const auto picked = confirm(QStringLiteral("datePicker"));
             // The reminder asks for a date and then a time. If the date dialog never shows, its
             // failure is returned and the time dialog is not waited for.
             return picked ? confirm(QStringLiteral("timePicker")) : picked;
         },
         [](const db::Note& n) { return n.reminderAt.has_value(); }, QStringLiteral("old xyz")},
        {"rename", [](NoteScreen* screen) { screen->choose(QStringLiteral("rename")); },
         [&] {
             QWidget* prompt = nullptr;
             if (!waitUntil([&] { return (prompt = shownWindow(QStringLiteral("promptText"))) != nullptr; }))
                 return ::testing::AssertionFailure() << "no prompt";
             prompt->findChild<QLineEdit*>()->setText(QStringLiteral("Renamed"));
             return confirm(QStringLiteral("promptText"));
         },
         [](const db::Note& n) { return n.title == u"Renamed"; }, QStringLiteral("old xyz")},
        {"project", [](NoteScreen* screen) { screen->choose(QStringLiteral("project")); },
         [&] {
             return inSheet([&](QWidget* content) -> QAbstractButton* {
                 for (auto* row : content->findChildren<QPushButton*>(QStringLiteral("projectChoice"))) {
                     // The sheet's rows share one object name, so the wanted project is told by
                     // the id kept in the row's "value" property.
                     if (row->property("value") == project.id)
                         return row;
                 }
                 return nullptr;
             });
         },
         [&](const db::Note& n) { return n.projectId == project.id; }, QStringLiteral("old xyz")},
        {"colour", [](NoteScreen* screen) { screen->choose(QStringLiteral("color")); },
         [&] {
             return inSheet([](QWidget* content) -> QAbstractButton* {
                 // Takes the swatch at index 9, which the check below compares with the palette's
                 // entry 9; the two rely on the same order. value() gives null when there are
                 // fewer swatches, and inSheet reports that.
                 return content->findChildren<ColorSwatchButton*>().value(9);
             });
         },
         [](const db::Note& n) { return n.color == pickerColors().value(9); }, QStringLiteral("old xyz")},
        {"import",
         [&](NoteScreen* screen) {
             screen->setTextFilePicker([&](QWidget*, TextFilePickHandler done) { fileDialog = done; });
             screen->choose(QStringLiteral("import"));
         },
         [&] {
             if (!fileDialog)
                 return ::testing::AssertionFailure() << "no file dialog";
             (*fileDialog)({PickedTextFile{QStringLiteral("plan.md"), QStringLiteral("imported")}, {}});
             return ::testing::AssertionSuccess();
         },
         [](const db::Note& n) { return n.body == u"imported"; }, QStringLiteral("imported")},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        const db::Note note = makeNote(QStringLiteral("Plan"), QStringLiteral("old"));
        NoteScreen* screen = openNote(note.id);
        ASSERT_NE(screen, nullptr);
        // With -1 the cursor goes to the end of the text, so typing " xyz" after "old" gives "old
        // xyz".
        screen->editAt(-1);
        nextFrame();
        QTest::keyClicks(screen->editor(), QStringLiteral(" xyz"));
        // Half of the autosave's wait: the dialog opens while the stored body is still "old". The
        // 600 ms after the start then let the autosave write under the open dialog.
        advance(300ms);
        action.start(screen);
        advance(600ms);
        settle();
        ASSERT_EQ(storedNote(note.id).body, u"old xyz");
        // The other window's write: it starts from the note as stored now and changes only the
        // pin. An action that saved the copy it had when its dialog opened would lose both this
        // pin and " xyz".
        changeElsewhere(storedNote(note.id).copyWith({.pinned = true}));
        settle();

        ASSERT_TRUE(action.finish());
        ASSERT_TRUE(waitUntil([&] { return action.done(storedNote(note.id)); }));
        settle();
        const db::Note stored = storedNote(note.id);
        EXPECT_EQ(stored.body, action.body);
        EXPECT_TRUE(stored.pinned);
        EXPECT_EQ(screen->controller().editorText(), action.body);
        // Closes the page so that the next action starts with a note and a page of its own.
        closeDetail(screen);
        drainEvents();
    }
}

TEST_F(NoteScreenTest, UndoingAnImportPutsBackTheTypedText)
{
    const db::Note note = makeNote("Mine", "before");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    // Set just before the import, so the stored body is still "before". The undo has to return to
    // this text and not to the last saved one.
    screen->controller().setEditorText(QStringLiteral("typed, not yet saved"));
    screen->setTextFilePicker([](QWidget*, TextFilePickHandler done) {
        done({PickedTextFile{QStringLiteral("plan.md"), QStringLiteral("step one")}, {}});
    });
    screen->choose(QStringLiteral("import"));
    ASSERT_TRUE(waitUntil([&] { return toastText() == u"Imported plan.md"; }));
    Toast::current(router.get())->actionButton()->click();
    EXPECT_TRUE(waitUntil([&] { return storedNote(note.id).body == u"typed, not yet saved"; }));
    EXPECT_EQ(screen->controller().editorText(), u"typed, not yet saved");
}

TEST_F(NoteScreenTest, MeetingHeaderEditsKeepTheTextTheAutosaveWrote)
{
    const db::Note note = makeNote("Standup", "old");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    screen->choose(QStringLiteral("kind"));
    ASSERT_TRUE(waitUntil([&] { return !screen->meetingHeader()->isHidden(); }));
    // Plays a time dialog that stays open: the header gets the future on the click, and the test
    // gives the result when it chooses.
    QPromise<std::optional<QTime>> timeDialog;
    // The date picker answers at once with no date, as a cancelled dialog would.
    screen->meetingHeader()->setPickers({
        .date = [](QWidget*, QDate, QDate,
                   QDate) { return QtFuture::makeReadyFuture(std::optional<QDate>()); },
        .time = [&](QWidget*, QTime) { return timeDialog.future(); },
        .range = {},
    });
    timeDialog.start();
    screen->meetingHeader()->timeButton()->click();
    // The autosave writes, and the time is picked before the page has seen the written note.
    screen->controller().setEditorText(QStringLiteral("old xyz"));
    // Saves now instead of after the wait, so the body is written while the time dialog is still
    // open.
    screen->controller().flush();
    timeDialog.addResult(QTime(16, 5));
    timeDialog.finish();
    ASSERT_TRUE(waitUntil([&] { return storedNote(note.id).meetingAt->time() == QTime(16, 5); }));
    // Lets the page catch up with both writes before its text is compared, as it too must end with
    // "old xyz".
    settle();
    EXPECT_EQ(storedNote(note.id).body, u"old xyz");
    EXPECT_EQ(screen->controller().editorText(), u"old xyz");
}

TEST_F(NoteScreenTest, ANoteDeletedElsewhereWhileOpenSaysSo)
{
    const db::Note note = makeNote("n", "x");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    // As a pull does when the server says the note was deleted.
    await(appServices().databaseProvider.read().run([id = note.id](sql::Connection& c) {
        // Removes the row itself, unlike a deletion in the app, which keeps the row and sets
        // deletedAt.
        c.execute(QStringLiteral("DELETE FROM notes WHERE id = ?"), {id});
    }));
    // The row was removed by a plain statement on the database, so the change is announced by hand
    // before the page is expected to notice.
    appServices().databaseProvider.read().notifyChanged();
    ASSERT_TRUE(waitUntil([&] { return !screen->showsNote(); }));
    auto* message = screen->findChild<QLabel*>(QStringLiteral("noteGone"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), u"This note was deleted.");
    // Plain text keeps the label from reading its message as markup.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
}

TEST_F(NoteScreenTest, TextTypedIntoANoteDeletedElsewhereIsKeptAsANewNote)
{
    const db::Note note = makeNote("Plan", "saved");
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    screen->editAt(-1);
    nextFrame();
    QTest::keyClicks(screen->editor(), QStringLiteral(" typed"));
    // A pull deletes the note before the autosave has run.
    changeElsewhere(storedNote(note.id).copyWith({.deletedAt = std::optional<QDateTime>(shell.clock.now())}));
    appServices().databaseProvider.read().notifyChanged();
    ASSERT_TRUE(waitUntil([&] { return !screen->showsNote(); }));
    ASSERT_TRUE(waitUntil([&] {
        return toastText() == u"This note was deleted elsewhere. Your unsaved text was kept in a new note.";
    }));
    // Gives the old page's autosave its time as well: it must neither write to the deleted note
    // nor make a second copy.
    advance(600ms);
    settle();

    const std::vector<db::Note> kept =
        await(appServices().databaseProvider.read().run([id = note.id](sql::Connection& c) {
            // The test made one note, so any row with another id was created to keep the text;
            // exactly one is expected.
            return sql::select<db::NotesTable>(c, QStringLiteral("WHERE id <> ?"), {id});
        }));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].title, u"Plan");
    EXPECT_EQ(kept[0].body, u"saved typed");
    EXPECT_FALSE(kept[0].deletedAt);
    EXPECT_EQ(storedNote(note.id).body, u"saved");

    ui::Toast::current(router.get())->actionButton()->click();
    drainEvents();
    // The toast's button leads to the new note, where the kept text can be found.
    EXPECT_EQ(currentPath(), QStringLiteral("/note/") + kept[0].id);
}

TEST_F(NoteScreenTest, TypingIntoAMegabyteParagraphLaysOutOnlyAPieceAndSavesTheTextAsTyped)
{
    QString body;
    // Builds one paragraph of over a million characters without a line end. The running number
    // makes each word unique, so a place in the middle can be found by its word.
    for (int i = 0; body.size() < 1024 * 1024; ++i)
        body += QStringLiteral("word%1 ").arg(i);
    const db::Note note = makeNote("Big", body);
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    // "word70000 " starts at 60 + 630 + 7200 + 81000 + 600000 = 688890, from the words of one to
    // five digits before it. Adding 4 puts the cursor at 688894, between "word" and its number.
    const qsizetype middle = body.indexOf(QStringLiteral("word70000 ")) + 4;
    screen->editAt(middle);
    nextFrame();
    QTest::keyClicks(screen->editor(), QStringLiteral("X"));
    QTest::keyClick(screen->editor(), Qt::Key_Return);
    QTest::keyClicks(screen->editor(), QStringLiteral("Y"));
    int longest = 0;
    for (QTextBlock block = screen->editor()->document()->firstBlock(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length());
    // A block's length counts its closing separator, so 4001 allows pieces of 4000 characters.
    // Without such pieces, each key typed would lay out the whole paragraph again.
    EXPECT_LE(longest, 4001);
    advance(600ms);
    settle();
    // The cuts exist only in the editor's document. The stored text differs from the original by
    // "X\nY" alone, so the Return typed here is saved as a line end and the cuts are not.
    EXPECT_EQ(storedNote(note.id).body, QString(body).insert(middle, QStringLiteral("X\nY")));
}

} // namespace
} // namespace tavrik::ui
