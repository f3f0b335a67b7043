/*
 * Runs the edit dialog of a stored task in a shown window, works its fields with keys and clicks,
 * and reads the task back from the store. open() shows the dialog, keeps in closed the future that
 * finishes when it closes, and returns once the save button is enabled, the sign that the task has
 * loaded. Tests then use the TaskEditor inside the dialog and wait for closed before they read a
 * saved row. The layout tests resize the window around the open dialog, and the last two change
 * the task behind it or name one that does not exist.
 */
#include "editor_fixture.h"

#include "features/shared/toast.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/task_editor/names_editor.h"
#include "features/task_editor/task_editor.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::drainEvents;
using test::waitUntil;

class EditTaskDialogTest : public test::EditorFixture {
protected:
    EditTaskDialogTest()
    {
        window.resize(1000, 800);
        // A child reports isVisible() only while its window is shown, so the visibility checks
        // depend on this.
        window.show();
    }

    // A test that wants a side panel or another window size at the start sets it before this call.
    EditTaskDialog* open(const QString& taskId)
    {
        closed = showEditTaskDialog(&window, appServices(), taskId, sidePanel);
        // Showing the dialog returns just a future, so the dialog is looked up among the window's
        // children; this expects one dialog at a time.
        auto* dialog = window.findChild<EditTaskDialog*>();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(waitUntil([&] { return dialog->editor()->saveButton()->isEnabled(); }));
        return dialog;
    }
    // Uses key events, so the editor takes the text as typed by the user. The old text is removed
    // first, because typing inserts at the caret.
    void retype(QPlainTextEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    QWidget window;
    QFuture<void> closed;
    // What the editor shows beside its form; none unless a test gives one.
    SidePanelMaker sidePanel;
};

TEST_F(EditTaskDialogTest, TypedFieldsAreStoredBySaveAndTheDialogCloses)
{
    const db::Task task = addTask(QStringLiteral("Draft"));
    EditTaskDialog* dialog = open(task.id);
    TaskEditor* editor = dialog->editor();
    EXPECT_EQ(dialog->findChild<QLabel*>()->text(), u"Edit task");
    EXPECT_EQ(editor->titleField()->toPlainText(), u"Draft");
    // The virtual clock has not moved since the task was made, hence "just now"; what follows the
    // dot is left open.
    EXPECT_TRUE(editor->infoText()->text().startsWith(u"Created just now · "));
    // The argument is the done state that the chip stands for: false is open, true is done.
    EXPECT_TRUE(editor->statusChip(false)->isChecked());

    retype(editor->titleField(), QStringLiteral("Book the venue"));
    QTest::mouseClick(editor->statusChip(true), Qt::LeftButton);
    QTest::mouseClick(editor->priorityChip(3), Qt::LeftButton);
    QLineEdit* name = editor->namesEditor()->input();
    QTest::keyClicks(name, QStringLiteral("Ann"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(name->text().isEmpty());
    // Bob gets no Return: saving must also take the name still standing in the field, so the row
    // ends with both names.
    QTest::keyClicks(name, QStringLiteral("Bob"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }));
    const db::Task row = stored(task.id);
    EXPECT_EQ(row.title, u"Book the venue");
    EXPECT_TRUE(row.done);
    EXPECT_EQ(row.priority, 3);
    EXPECT_EQ(row.assignees, QStringLiteral(R"(["Ann","Bob"])"));
}

TEST_F(EditTaskDialogTest, BlankTitleKeepsTheDialogAndCloseDropsTheEdits)
{
    const db::Task task = addTask(QStringLiteral("Draft"));
    EditTaskDialog* dialog = open(task.id);
    retype(dialog->editor()->titleField(), QStringLiteral("   "));
    QTest::mouseClick(dialog->editor()->saveButton(), Qt::LeftButton);
    // Nothing is expected to happen, so there is no state to wait for; the pending events are run
    // before the dialog is found still open.
    drainEvents();
    EXPECT_FALSE(closed.isFinished());
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }));
    EXPECT_EQ(stored(task.id).title, u"Draft");
}

TEST_F(EditTaskDialogTest, RepeatChoiceDrivesTheReminderControls)
{
    const db::Task task = addTask(QStringLiteral("Water plants"));
    EditTaskDialog* dialog = open(task.id);
    TaskEditor* editor = dialog->editor();
    // Monday is the weekday of the virtual clock's date, 2 March 2026.
    EXPECT_EQ(editor->repeatBox()->itemText(3), u"Weekly (every Monday)");
    EXPECT_EQ(editor->remindBox()->text(), u"Remind me");
    EXPECT_FALSE(editor->timeButton()->isVisible());

    // The click goes to the box at the left edge, because a check box reacts on its box and label
    // and not on empty space further along.
    QTest::mouseClick(editor->remindBox(), Qt::LeftButton, {}, QPoint(8, editor->remindBox()->height() / 2));
    EXPECT_TRUE(editor->dateButton()->isVisible()) << "a one-off reminder has a date";
    EXPECT_TRUE(editor->timeButton()->isVisible());

    editor->repeatBox()->setFocus();
    // One step down from no repetition is daily.
    QTest::keyClick(editor->repeatBox(), Qt::Key_Down);
    EXPECT_EQ(editor->controller().fields().recurrence, u"daily");
    EXPECT_EQ(editor->remindBox()->text(), u"Remind me on each of those days");
    EXPECT_FALSE(editor->dateButton()->isVisible()) << "a repeating reminder is a time of day";
    EXPECT_TRUE(editor->timeButton()->isVisible());
    EXPECT_FALSE(editor->repeatSourceNote()->isVisible());

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }));
    EXPECT_EQ(stored(task.id).recurrence, u"daily");
    // The test sets no time, so 09:00 is the one the editor offered by itself. It is stored as
    // text, the form a repeating reminder has.
    EXPECT_EQ(stored(task.id).reminderTime, u"09:00");
}

TEST_F(EditTaskDialogTest, CopyIdPutsTheIdOnTheClipboardAndSaysSo)
{
    const db::Task task = addTask(QStringLiteral("Draft"));
    EditTaskDialog* dialog = open(task.id);
    EXPECT_EQ(dialog->copyIdButton()->toolTip(), u"Copy task ID");
    EXPECT_EQ(dialog->fullPageButton()->toolTip(), u"Open as a full page");
    QTest::mouseClick(dialog->copyIdButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), task.id);
    // The toast belongs to the dialog and is looked up there, not on the window behind it.
    ASSERT_NE(Toast::current(dialog), nullptr);
    EXPECT_EQ(Toast::current(dialog)->text(), u"Task ID copied — paste it to Claude Code");
}

TEST_F(EditTaskDialogTest, WideFromAWindowOf760WithTheSidePanelBeside)
{
    // Must be set before open(), which hands it over. The panel gets the parent it is given and is
    // deleted with it.
    sidePanel = [](AppServices&, const QString&, QWidget* parent) {
        auto* panel = new QLabel(QStringLiteral("panel"), parent);
        panel->setObjectName(QStringLiteral("fakePanel"));
        return panel;
    };
    const db::Task task = addTask(QStringLiteral("Draft"));
    // The narrowest window that counts as wide; the 759 further down is one pixel less and flips
    // the layout.
    window.resize(760, 700);
    EditTaskDialog* dialog = open(task.id);
    TaskEditor* editor = dialog->editor();
    EXPECT_TRUE(editor->isWide());
    EXPECT_LE(dialog->width(), 940);
    EXPECT_EQ(editor->sidePanelSlot()->width(), 340);
    // Brings both positions into the editor's coordinates, since positions relative to different
    // parents cannot be compared.
    const auto origin = [editor](QWidget* widget) { return widget->mapTo(editor, QPoint()); };
    EXPECT_GE(origin(editor->sidePanelSlot()).x(),
              origin(editor->titleField()).x() + editor->titleField()->width())
        << "beside the form";

    // The open dialog has to follow the window: the same slot moves from beside the form to below
    // it, without a second open().
    window.resize(759, 700);
    drainEvents();
    EXPECT_FALSE(editor->isWide());
    EXPECT_LE(dialog->width(), 440);
    EXPECT_EQ(editor->sidePanelSlot()->height(), 380);
    EXPECT_GT(origin(editor->sidePanelSlot()).y(), origin(editor->titleField()).y()) << "under the form";
    EXPECT_FALSE(editor->sidePanelSlot()->isHidden());
}

// The form is sized once loaded: whole when the window has room, else at 92 % of the window
// and clear of its edges; the title field takes the lines its text wraps to and the dialog grows with it.
TEST_F(EditTaskDialogTest, SizedToItsLoadedFormWithinTheWindow)
{
    const db::Task task = addTask(QStringLiteral("Draft"));
    // Tall enough for the form: 92 % of 1400 leaves the dialog up to 1288 pixels.
    window.resize(1000, 1400);
    EditTaskDialog* dialog = open(task.id);
    drainEvents();
    auto* scroll = dialog->editor()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(dialog->height(), 320);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the whole form shows";
    // 24 pixels stay free on either side, so the dialog is at most 952 wide.
    EXPECT_LE(dialog->width(), 1000 - 2 * 24);

    QPlainTextEdit* title = dialog->editor()->titleField();
    const int oneLine = title->height();
    const int before = dialog->height();
    QString longTitle;
    // Adds words until the text is half as wide again as the field. Measuring it makes the text
    // wrap whatever font the platform uses, where a fixed text might fit on one line.
    while (QFontMetrics(title->font()).horizontalAdvance(longTitle) < title->viewport()->width() * 1.5)
        longTitle += QStringLiteral("word ");
    retype(title, longTitle.trimmed());
    drainEvents();
    EXPECT_GE(title->height(), oneLine + title->fontMetrics().lineSpacing()) << "two lines tall";
    EXPECT_GT(dialog->height(), before);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);

    // The title keeps its two lines and just the window shrinks. The limit is now 800 * 0.92 =
    // 736, so the rest of the form has to scroll.
    window.resize(1000, 800);
    drainEvents();
    EXPECT_EQ(dialog->height(), int(800 * 0.92)) << "the form is taller than the window allows";
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(EditTaskDialogTest, AChangeElsewhereShowsInUntouchedFieldsOnly)
{
    const db::Task task =
        addTask(QStringLiteral("Draft"), [](db::Task& t) { t.description = QStringLiteral("old"); });
    EditTaskDialog* dialog = open(task.id);
    TaskEditor* editor = dialog->editor();
    editor->titleField()->setFocus();
    editor->titleField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->titleField(), QStringLiteral(" v2"));

    // The row is read again and two fields are changed: the title, which has been typed into, and
    // the description, which has not.
    test::await(repository().updateTask(
        stored(task.id).copyWith({.title = QStringLiteral("Other"), .description = QStringLiteral("new")})));
    // Once the description has arrived the update has reached the form, so the title check after
    // it does not come too early.
    ASSERT_TRUE(waitUntil([&] { return editor->descriptionField()->toPlainText() == u"new"; }));
    EXPECT_EQ(editor->titleField()->toPlainText(), u"Draft v2");
    // "Draft" has 5 characters and " v2" adds 3, so the caret stands at 8.
    EXPECT_EQ(editor->titleField()->textCursor().position(), 8) << "the caret stays where it was";
}

TEST_F(EditTaskDialogTest, AMissingTaskClosesTheDialog)
{
    // open() cannot be used here: it expects a loaded editor with its save button enabled, and
    // this dialog closes instead.
    closed = showEditTaskDialog(&window, appServices(), QStringLiteral("no-such-task"), sidePanel);
    ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }));
}

} // namespace
} // namespace tavrik::ui
