/*
 * Drives the checklist of one task through its widgets and follows each step into the store and
 * back. The editor takes typed items and shows a row for each, and the chip shows how many are
 * done out of how many there are. Neither is updated by the test itself: a click or a key starts a
 * write and the widgets follow the stored items, so most steps wait for the shown state. The later
 * tests swap in a create call that fails, or write through the repository as another part of the
 * app would.
 */
#include "editor_fixture.h"

#include "features/task_editor/sub_task_chip.h"
#include "features/task_editor/sub_task_editor.h"
#include "features/task_editor/sub_task_row.h"
#include "text_placement.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::drainEvents;
using test::waitUntil;

class ChecklistTest : public test::EditorFixture {
protected:
    ChecklistTest()
    {
        task = addTask(QStringLiteral("Pack"));
        window.resize(500, 400);
        // Both widgets are children of window, which deletes them; the raw pointers are for access
        // only.
        editor = new SubTaskEditor(SubTaskEditor::servicesOf(appServices(), task.id),
                                   appServices().localizationProvider.read(), &window);
        chip = new SubTaskChip(appServices(), task.id, &window);
        chip->move(0, 300);
        window.show();
        // Without this wait the missing rows and the hidden chip at the start of a test could
        // simply mean that nothing has loaded yet.
        waitUntil([&] { return !EditorProviders::of(appServices()).allSubTasksProvider.value().loading; });
        drainEvents();
    }
    // Return starts the store and comes back at once; the caller has to wait for the row.
    void add(const QString& text)
    {
        QTest::keyClicks(editor->addLine(), text);
        QTest::keyClick(editor->addLine(), Qt::Key_Return);
    }

    db::Task task;
    // Being a member here, the window goes before the services in the base fixture, and takes the
    // editor and chip with it while those still exist.
    QWidget window;
    SubTaskEditor* editor = nullptr;
    SubTaskChip* chip = nullptr;
};

TEST_F(ChecklistTest, AddTickAndDeleteAreStoredAtOnceAndTheChipFollows)
{
    EXPECT_TRUE(editor->shownTitles().isEmpty());
    EXPECT_TRUE(chip->isHidden()) << "no items, no chip";
    EXPECT_EQ(editor->addLine()->placeholderText(), u"Add an item…");

    editor->addLine()->setFocus();
    add(QStringLiteral("   "));
    drainEvents();
    EXPECT_EQ(queued(QStringLiteral("sub_task")), 0) << "a blank line stores nothing";
    // Clears whatever the refused line left behind, so that "Passport" starts in an empty field.
    editor->addLine()->clear();

    add(QStringLiteral("Passport"));
    ASSERT_TRUE(waitUntil([&] { return editor->shownTitles().size() == 1; }));
    EXPECT_TRUE(editor->addLine()->text().isEmpty());
    EXPECT_TRUE(editor->addLine()->hasFocus()) << "ready for the next item";
    // Moves the virtual clock so the two items are not made at the same moment; their order is
    // checked below.
    fixture.clock.advanceSecs(5);
    add(QStringLiteral("Charger"));
    ASSERT_TRUE(waitUntil([&] { return editor->shownTitles().size() == 2; }));
    EXPECT_EQ(editor->shownTitles(), (QStringList{QStringLiteral("Passport"), QStringLiteral("Charger")}));
    ASSERT_TRUE(waitUntil([&] { return chip->text() == u"0/2"; }));
    EXPECT_FALSE(chip->isComplete());

    QTest::mouseClick(editor->row(0), Qt::LeftButton);
    // The chip and the rows follow queries of their own; either may show the tick first.
    ASSERT_TRUE(waitUntil([&] { return chip->text() == u"1/2" && editor->row(0)->item().done; }));
    QTest::mouseClick(editor->row(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return chip->isComplete(); }));
    EXPECT_EQ(chip->text(), u"2/2");
    QTest::mouseClick(editor->row(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return chip->text() == u"1/2"; })) << "ticking again reopens";

    EXPECT_EQ(editor->row(0)->deleteButton()->toolTip(), u"Delete");
    QTest::mouseClick(editor->row(0)->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->shownTitles() == QStringList{QStringLiteral("Charger")}; }));
    // Charger has moved up to row 0. The wait above must come first, or this click could land on
    // Passport's row again.
    QTest::mouseClick(editor->row(0)->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->shownTitles().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return chip->isHidden(); })) << "deleting every item removes the chip";
}

TEST_F(ChecklistTest, ItemsStandBesideTheirBoxWhateverTheirDirection)
{
    // One title runs right to left and one left to right, so in either language below one item
    // runs against the layout.
    for (const QString& item : {QStringLiteral("شراء الحليب"), QStringLiteral("Passport")}) {
        const qsizetype before = editor->shownTitles().size();
        // Set as text and not typed, because QTest::keyClicks sends Latin characters.
        editor->addLine()->setText(item);
        QTest::keyClick(editor->addLine(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return editor->shownTitles().size() == before + 1; }));
    }
    const auto english = qScopeGuard([this] { appServices().settings.setLocale(QStringLiteral("en")); });
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        appServices().settings.setLocale(language);
        drainEvents();
        EXPECT_EQ(test::textsAwayFromTheirStart(*editor), QStringList()) << language.toStdString();
    }
}

TEST_F(ChecklistTest, AFailedAddKeepsTheTypedText)
{
    // The real services with just the create call replaced, so the editor still reads the store
    // and its empty list shows that no row was made.
    auto services = SubTaskEditor::servicesOf(appServices(), task.id);
    services.create = [](const QString&) {
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("locked")));
    };
    // Lives on the stack with a parent: it is destroyed before the window and takes itself off the
    // window's children, so it is not deleted twice.
    SubTaskEditor failing(services, appServices().localizationProvider.read(), &window);
    QTest::keyClicks(failing.addLine(), QStringLiteral("Tickets"));
    QTest::keyClick(failing.addLine(), Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(failing.addLine()->text(), u"Tickets");
    EXPECT_TRUE(failing.shownTitles().isEmpty());
}

TEST_F(ChecklistTest, AChangeFromElsewhereUpdatesTheRowsInPlace)
{
    const db::SubTask first = test::await(repository().createSubTask(task.id, QStringLiteral("One")));
    ASSERT_TRUE(waitUntil([&] { return editor->shownTitles().size() == 1; }));
    // Kept for a comparison of pointers: replacing the row would show the tick as well, but would
    // fail the last check on it.
    SubTaskRow* row = editor->row(0);
    test::await(repository().toggleSubTask(first));
    ASSERT_TRUE(waitUntil([&] { return editor->row(0)->item().done; }));
    EXPECT_EQ(editor->row(0), row) << "the same row, not a rebuilt one";

    // A project task's items count under its own id like a task's.
    SubTaskChip projectChip(appServices(), QStringLiteral("project-task-1"), &window);
    // No project task with this id is stored; the owner id on the item is enough for the chip to
    // count it.
    test::await(repository().createSubTask(QStringLiteral("project-task-1"), QStringLiteral("Brief")));
    ASSERT_TRUE(waitUntil([&] { return projectChip.text() == u"0/1"; }));
}

} // namespace
} // namespace tavrik::ui
