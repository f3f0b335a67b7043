/*
 * Drives the home screen and the lists screen with clicks, keys and drag events in shown windows,
 * and checks what is visible as well as what gets stored. Most tests store their rows first, open
 * the screen and wait until the sections have them. Keys depend on an active window and on where
 * the focus is, so the helpers wait for activation after opening and after closing dialogs, and
 * tests set the focus before a shortcut. Toasts, dialogs and cards are looked up when needed,
 * because they come and go with the data.
 */
#include "home_fixture.h"

#include "features/app_menu/help_dialog.h"
#include "features/shared/title_bar.h"
#include "features/sharing/shared_chip.h"
#include "features/home/briefing_card.h"
#include "features/home/card_header.h"
#include "features/home/compact_task_rows.h"
#include "features/home/focus_card.h"
#include "features/home/home_screen.h"
#include "features/home/list_card.h"
#include "features/home/lists_screen.h"
#include "features/home/lists_section.h"
#include "features/home/main_section.h"
#include "features/shared/empty_state.h"
#include "features/shared/master_detail.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/prompt_text.h"
#include "features/shared/refresh_button.h"
#include "features/shared/section_bar.h"
#include "features/shared/toast.h"
#include "features/task_actions/task_row_hooks_factory.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class HomeScreenTest : public test::HomeFixture {
protected:
    // The default width of 900 lies above 760, so a screen with lists opens side by side unless a
    // test asks for less.
    void open(bool showLists, QSize size = {900, 700}) { openWith(log.hooks(), showLists, size); }
    // With the rows' hooks that the application gives them: a tapped row opens "Edit task".
    void openAsTheAppWiresIt() { openWith(taskRowHooks(appServices(), &window), false, {900, 700}); }
    void openWith(TaskRowHooks hooks, bool showLists, QSize size)
    {
        window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        // Without margins the screen is exactly as wide as the window, which lets the layout test
        // hit 760 and 761 to the pixel.
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new HomeScreen(appServices(), std::move(hooks), showLists, &window);
        layout->addWidget(screen);
        window.show();
        // Focus and key checks need an active window; in an inactive one hasFocus() stays false.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Whether the writers are enabled depends on the main list's first value, so no test looks
        // before it has arrived.
        ASSERT_TRUE(waitUntil([&] { return !appServices().mainListProvider.value().loading; }));
        drainEvents();
    }
    MainSection& main() { return *screen->mainSection(); }
    // For screens opened with lists; the tests that open without them use main() alone.
    ListsSection& lists() { return *screen->listsSection(); }
    template <class Dialog>
    Dialog* dialog()
    {
        // A dialog may be opened from a queued call, so the events run before the search. Null
        // then means that none was opened.
        drainEvents();
        return window.findChild<Dialog*>();
    }
    void closeDialogs()
    {
        // Rejected and deleted at once: a closed dialog that lived on as a child of the window
        // would still be found by the next dialog<>() call.
        for (QDialog* d : window.findChildren<QDialog*>()) {
            d->reject();
            delete d;
        }
        // Each sheet is deleted before the next lookup, so that the loop moves on to one that may
        // lie beneath it.
        while (BottomSheet* sheet = BottomSheet::openOver(&window)) {
            sheet->closeSheet();
            delete sheet;
        }
        // The window manager gives the activation back; the offscreen platform does not.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Null when no list card bears the name. Cards of notes fail the cast and are passed over.
    ListCard* cardOf(const QString& name)
    {
        for (CardFrame* card : lists().cards())
            if (auto* listCard = qobject_cast<ListCard*>(card); listCard && listCard->list().name == name)
                return listCard;
        return nullptr;
    }
    Toast* toast() { return Toast::current(&window); }

    QWidget window;
    HomeScreen* screen = nullptr;
};

TEST_F(HomeScreenTest, WithoutAMainListTheWritersAreDisabledAndTheEmptyStateTakesTheArea)
{
    open(false);
    EXPECT_FALSE(main().addButton()->hasAction());
    EXPECT_FALSE(main().sortButton()->hasAction());
    // Without a main list no field is built, so tests that type wait until the add button has its
    // action or the field exists.
    EXPECT_EQ(main().addField(), nullptr);
    EXPECT_TRUE(main().showsEmptyState());
    EXPECT_GE(main().emptyState()->height(), MainSection::emptyStateLeast);
    EXPECT_FALSE(main().stickyButton()->isVisible());
    // The title is the day of the virtual clock.
    EXPECT_EQ(screen->titleBar()->title(), u"Monday, December 14");
}

// The empty state and the add row under it take the area as it is: no scroll bar for a few pixels.
TEST_F(HomeScreenTest, AnEmptyMainListFitsItsAreaWithoutAScrollBar)
{
    makeMainList();
    // A look of its own makes the add row taller than a guess of its height.
    window.setStyleSheet(QStringLiteral("QLineEdit { padding: 12px; }"));
    open(false);
    ASSERT_TRUE(waitUntil([&] { return main().addField() != nullptr; }));
    drainEvents();
    QScrollArea* page = nullptr;
    // Climbs from the empty state to the nearest scroll area around it, and ends with null when
    // there is none.
    for (QWidget* widget = main().emptyState(); widget && !page; widget = widget->parentWidget())
        page = qobject_cast<QScrollArea*>(widget);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->verticalScrollBar()->isVisible())
        << page->widget()->height() << " px of content in a " << page->viewport()->height() << " px area";
}

// Each window built over the same store stands for a start: whatever the main list held then, the add
// row under its tasks is as tall as its field needs.
TEST_F(HomeScreenTest, TheAddRowUnderTheTasksKeepsItsHeightWhateverTheListHeldAtTheStart)
{
    const db::TaskList mainList = makeMainList();
    int made = 0;
    // The count of tasks made lives outside the loop: the first pass stores one, the second adds
    // the 49 missing ones and starts a new window over all 50.
    for (const int count : {1, 50}) {
        SCOPED_TRACE(count);
        for (; made < count; ++made)
            makeTask(mainList.id, QStringLiteral("Task %1").arg(made));
        QWidget started;
        // The application's look pads its fields: the row learns its height only once polished.
        started.setStyleSheet(QStringLiteral("QLineEdit { padding: 12px; }"));
        started.resize(1280, 800);
        auto* layout = new QVBoxLayout(&started);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* home = new HomeScreen(appServices(), log.hooks(), true, &started);
        layout->addWidget(home);
        started.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&started));
        MainSection& section = *home->mainSection();
        // The list view is tested for null first, as it need not exist before the tasks have
        // arrived.
        ASSERT_TRUE(waitUntil([&] { return section.listView() && !section.showsEmptyState(); }));
        drainEvents();
        QLineEdit* field = section.addField();
        ASSERT_NE(field, nullptr);
        // Row and field are each held against their own size hint, since a row that is tall enough
        // could still squeeze the field inside it.
        QWidget* row = field->parentWidget();
        EXPECT_GE(row->height(), row->sizeHint().height());
        EXPECT_GE(field->height(), field->sizeHint().height());
    }
}

TEST_F(HomeScreenTest, TypingInTheEmptyStateAddsTodaysFirstTaskAndTypingGoesOn)
{
    const db::TaskList mainList = makeMainList();
    open(false);
    ASSERT_TRUE(waitUntil([&] { return main().addButton()->hasAction(); }));
    // The add button writes nothing by itself: it puts the focus into the field, where the typing
    // then goes.
    QTest::mouseClick(main().addButton(), Qt::LeftButton);
    QLineEdit* field = main().addField();
    ASSERT_TRUE(field && field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("Call Sam"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !main().showsEmptyState(); }));
    // The field is asked for again, because the change from the empty state to the list may have
    // brought another one. The focus must be in it, or a second title would go nowhere.
    EXPECT_TRUE(main().addField()->hasFocus());
    const auto tasks = await(repository().allTasks());
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].listId, mainList.id);
    EXPECT_EQ(tasks[0].scheduledDate, QDate(2026, 12, 14).startOfDay());
}

TEST_F(HomeScreenTest, EnterInTheAddRowAddsOneTaskAndReachesNoRowBehindIt)
{
    const db::TaskList mainList = makeMainList();
    // The real hooks are needed here: with the logging ones an Enter that reached a row would open
    // no editor, and editorShown would have nothing to find.
    openAsTheAppWiresIt();
    ASSERT_TRUE(waitUntil([&] { return main().addButton()->hasAction(); }));
    // Sorted, so that the comparison does not depend on the order in which the store returns the
    // tasks.
    const auto titles = [&] {
        QStringList all;
        for (const db::Task& task : await(repository().allTasks()))
            all << task.title;
        all.sort();
        return all;
    };
    // Searches the top-level widgets and asks for a visible one, since a closed editor may exist a
    // while longer.
    const auto shownEditor = []() -> QWidget* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<EditTaskDialog*>(top) && top->isVisible())
                return top;
        return nullptr;
    };
    const auto editorShown = [&] { return shownEditor() != nullptr; };
    // Types into whatever holds the focus, as a keyboard does. Naming the field here would hide a
    // focus that had moved to a row.
    const auto typeAndEnter = [&](const QString& title) {
        QTest::keyClicks(QApplication::focusWidget(), title);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };

    screen->setFocus();
    // The focus was put on the screen first, because inside a text field Ctrl+N is left to the
    // field.
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(main().addField()->hasFocus());
    typeAndEnter(QStringLiteral("A"));
    ASSERT_TRUE(waitUntil([&] { return !main().showsEmptyState(); }));
    typeAndEnter(QStringLiteral("B"));
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 2; }));
    // An editor opened by a stray Enter could come from a queued call, so the events run before
    // its absence is checked.
    drainEvents();
    EXPECT_FALSE(editorShown());
    ASSERT_TRUE(main().addField()->hasFocus());
    // Typed without Enter to show that the field still takes the keys, then cleared so that the
    // later title is "D" and not "CD".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("C"));
    EXPECT_EQ(main().addField()->text(), u"C");
    main().addField()->clear();

    // A row clicked before, its editor closed again, stays the list's current row: Enter is still the
    // add row's alone.
    const TaskRowsView* rows = main().listView()->rows();
    const TaskListModel& model = main().listView()->controller().model();
    QString idOfA;
    // The tasks were made by typing, so their ids are not known here; the id is looked up by title
    // because partRect needs it.
    for (int row = 0; row < model.taskRowCount(); ++row)
        if (model.infoAt(row)->task.title == u"A")
            idOfA = model.infoAt(row)->task.id;
    // The row rectangles are in the viewport's coordinates, so the click is sent to the viewport.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->partRect(idOfA, TaskRowPart::body).center());
    ASSERT_TRUE(waitUntil(editorShown));
    QTest::keyClick(shownEditor(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !editorShown(); }));
    // Closing the editor does not activate this window again on the offscreen platform, and
    // without activation the field could not take the focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(main().addField(), Qt::LeftButton);
    typeAndEnter(QStringLiteral("D"));
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 3; }));
    drainEvents();
    EXPECT_FALSE(editorShown());
    // A, B and D once each: no Enter added a task twice, and the cleared C was never stored.
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
}

TEST_F(HomeScreenTest, HalfTypedTitleStaysWhenTheEmptyStateAndTheListSwap)
{
    const db::TaskList mainList = makeMainList();
    open(false);
    ASSERT_TRUE(waitUntil([&] { return main().addButton()->hasAction(); }));
    // Typed but not entered, so the text exists in the field alone and a swap that built a blank
    // field would lose it.
    main().focusAddField();
    QTest::keyClicks(main().addField(), QStringLiteral("Buy"));

    // A task arrives from elsewhere: the list replaces the empty state under the typing.
    const db::Task other = makeTask(mainList.id, QStringLiteral("From the phone"));
    ASSERT_TRUE(waitUntil([&] { return !main().showsEmptyState(); }));
    EXPECT_EQ(main().addField()->text(), u"Buy");
    EXPECT_TRUE(main().addField()->hasFocus());
    // Typing goes on without touching the cursor. Had the swap put it at the start, the text would
    // read " milkBuy" instead of "Buy milk".
    QTest::keyClicks(main().addField(), QStringLiteral(" milk"));

    // And the empty state comes back when it goes.
    await(repository().deleteTask(other));
    // The other direction of the swap is checked as well, with the text typed on both sides of the
    // first one.
    ASSERT_TRUE(waitUntil([&] { return main().showsEmptyState(); }));
    EXPECT_EQ(main().addField()->text(), u"Buy milk");
    EXPECT_TRUE(main().addField()->hasFocus());
}

TEST_F(HomeScreenTest, ShortcutsActOutsideTextFieldsHelpAndSettingsAlsoInThemAndNothingWithAnythingAbove)
{
    const db::TaskList mainList = makeMainList();
    makeTask(mainList.id, QStringLiteral("A"));
    open(false);
    ASSERT_TRUE(waitUntil([&] { return !main().showsEmptyState(); }));
    // The list view is no text field, so the screen's shortcuts apply from here.
    main().listView()->setFocus();

    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(main().addField()->hasFocus());

    // With the focus in a text field the other shortcuts are the field's.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> fieldKeys[] = {
        {Qt::Key_L, Qt::ControlModifier},
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_F5, Qt::NoModifier},
    };
    for (const auto& [key, modifiers] : fieldKeys)
        QTest::keyClick(main().addField(), key, modifiers);
    // Ctrl+L and Ctrl+Shift+N would have opened a dialog and F5 would have set the circle turning;
    // none of them may have acted.
    EXPECT_EQ(dialog<QDialog>(), nullptr);
    EXPECT_FALSE(main().refreshButton()->isBusy());

    // Help and the settings type nothing: they work from the field as from anywhere.
    const QKeyEvent settingsKey(QEvent::KeyPress, Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(","));
    // The lookup is asked which shortcut the key gives, so the settings themselves are not opened
    // here.
    EXPECT_EQ(screen->shortcuts().shortcutFor(main().addField(), settingsKey), HomeShortcut::settings);
    QTest::keyClick(main().addField(), Qt::Key_F1);
    EXPECT_NE(dialog<HelpDialog>(), nullptr);
    closeDialogs();

    // Escape leaves the field and keeps what was typed.
    main().focusAddField();
    QTest::keyClicks(main().addField(), QStringLiteral("Half"));
    QTest::keyClick(main().addField(), Qt::Key_Escape);
    EXPECT_FALSE(main().addField()->hasFocus());
    EXPECT_EQ(main().addField()->text(), u"Half");
    main().addField()->clear();

    // Focus goes back to the list before each shortcut that follows, since in the text field these
    // keys would be left to the field.
    main().listView()->setFocus();
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    auto* prompt = dialog<PromptTextDialog>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), u"New list");
    // A dialog above: nothing reaches the screen, not even keys sent to the window itself.
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(dialog<HelpDialog>(), nullptr);
    closeDialogs();

    main().listView()->setFocus();
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // The prompt of before has been deleted, so the pointer is fetched again. Its title tells the
    // note from the list, as both use the same dialog class.
    prompt = dialog<PromptTextDialog>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), u"New note");
    // Ctrl+Shift+N also contains Ctrl+N; it must not move the focus to the add field on top of
    // opening the prompt.
    EXPECT_FALSE(main().addField()->hasFocus());
    closeDialogs();

    main().listView()->setFocus();
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_NE(dialog<HelpDialog>(), nullptr);
    closeDialogs();
}

TEST_F(HomeScreenTest, RefreshTurnsUntilTheSyncEnds)
{
    makeMainList();
    open(false);
    RefreshButton* refresh = main().refreshButton();
    // Without a sign-in the sync does nothing and the circle stops at once.
    QTest::mouseClick(refresh->button(), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(refresh->isBusy());

    // Storing the sign-in is not enough: the API client has to load the tokens before a sync can
    // see them.
    shell.storeSignIn();
    await(appServices().apiClientProvider.read().loadTokens());
    QTest::mouseClick(refresh->button(), Qt::LeftButton);
    // Checked with no event turn in between: the circle has to start within the click itself, and
    // the button gives way to it.
    EXPECT_TRUE(refresh->isBusy());
    EXPECT_FALSE(refresh->button()->isVisible());
    // This sync really starts and has to come to its own end, so the wait is given 15 seconds.
    ASSERT_TRUE(waitUntil([&] { return !refresh->isBusy(); }, 15000));
    EXPECT_TRUE(refresh->button()->isVisible());
    // The main list is empty, so there may be no list view to focus. Either target keeps the focus
    // out of a text field, where F5 would be left to the field.
    main().listView() ? main().listView()->setFocus() : main().setFocus();
    QTest::keyClick(&window, Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return !refresh->isBusy(); }));
}

TEST_F(HomeScreenTest, CombinedLayoutSideBySideOnlyAbove760AndScrollsBelow360)
{
    // 760 is the widest stacked window: the lists begin below the main section.
    open(true, {760, 700});
    EXPECT_EQ(screen->bodyLayout().inner, HomeBodyLayout::Inner::stacked);
    EXPECT_LT(main().geometry().bottom(), lists().geometry().top());
    window.resize(761, 700);
    drainEvents();
    EXPECT_EQ(screen->bodyLayout().inner, HomeBodyLayout::Inner::sideBySide);
    EXPECT_EQ(main().geometry().top(), lists().geometry().top());
    // Half of 761, rounded down.
    EXPECT_EQ(main().width(), 380);

    // The title bar's height is added so that the body gets exactly 359, one pixel under the
    // limit.
    window.resize(600, screen->titleBar()->height() + 359);
    drainEvents();
    ASSERT_EQ(screen->body()->height(), 359);
    EXPECT_TRUE(screen->bodyLayout().scrolls);
    // The content keeps 360 inside a body of 359, which is why it scrolls, and the main height
    // follows from the 360.
    EXPECT_EQ(screen->body()->widget()->height(), 360);
    EXPECT_EQ(main().height(), 169);
}

TEST_F(HomeScreenTest, ListCardsShowThreeTasksAndTakeDropsFromOtherLists)
{
    makeMainList();
    const db::TaskList three = makeList(QStringLiteral("Three"));
    const db::TaskList four = makeList(QStringLiteral("Four"));
    // Three gets exactly as many tasks as a card shows. Four gets a fourth, done one, which is
    // what the "+1 more" counts.
    for (const char* title : {"a", "b", "c"})
        makeTask(three.id, QString::fromLatin1(title));
    for (const char* title : {"a", "b", "c"})
        makeTask(four.id, QString::fromLatin1(title));
    const db::Task done = makeTask(four.id, QStringLiteral("d"), true);
    open(true);
    // The cards may stand before their tasks are in, so the footnote is awaited as the sign that
    // Four is complete.
    ASSERT_TRUE(waitUntil(
        [&] { return cardOf("Three") && cardOf("Four") && !cardOf("Four")->footnote()->isHidden(); }));
    EXPECT_TRUE(cardOf("Three")->footnote()->isHidden());
    EXPECT_EQ(cardOf("Three")->rows()->rowsModel().taskRowCount(), 3);
    EXPECT_EQ(cardOf("Four")->footnote()->text(), u"+1 more");
    EXPECT_EQ(cardOf("Four")->header()->meta(), u"List · Today");

    // The events are built and sent by hand, because a real drag runs an event loop of its own
    // that the test could not steer. The accepted flag is what a real drag would go by.
    const auto sendDrag = [](QWidget* target, QEvent::Type type, QMimeData* mime) {
        const QPoint at = target->rect().center();
        if (type == QEvent::Drop) {
            QDropEvent event(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
            return event.isAccepted();
        }
        QDragEnterEvent event(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };
    TaskDragMime mime(TaskDrag{done, four.id});
    // The card of the task's own list refuses the drop itself as well as the entry, so it does not
    // rely on the entry having been refused first.
    EXPECT_FALSE(sendDrag(cardOf("Four"), QEvent::DragEnter, &mime));
    EXPECT_FALSE(sendDrag(cardOf("Four"), QEvent::Drop, &mime));
    ASSERT_TRUE(sendDrag(cardOf("Three"), QEvent::DragEnter, &mime));
    EXPECT_TRUE(cardOf("Three")->isHighlighted());
    ASSERT_TRUE(sendDrag(cardOf("Three"), QEvent::Drop, &mime));
    ASSERT_TRUE(waitUntil([&] { return toast() && toast()->text() == u"Moved to Three"; }));
    EXPECT_EQ(storedTask(done.id).listId, three.id);
    // With the task gone, Four is back to three and hides its footnote, while Three now holds four
    // and shows one.
    ASSERT_TRUE(waitUntil([&] { return cardOf("Four")->footnote()->isHidden(); }));
    EXPECT_EQ(cardOf("Three")->footnote()->text(), u"+1 more");

    // The toast's action is the undo: it moves the task back to the list it was dragged from.
    QTest::mouseClick(toast()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return storedTask(done.id).listId == four.id; }));
}

// Cards a change leaves alone are not given their texts again, but the day they tell moves on with the
// next change after midnight.
TEST_F(HomeScreenTest, AnUnchangedCardTellsItsDayAnewOnceTheDayHasPassed)
{
    makeMainList();
    // Updated at the clock's now, so the card starts with "Today" and is due to say "Yesterday"
    // one day later.
    makeList(QStringLiteral("Trip"), shell.clock.now());
    open(true);
    ASSERT_TRUE(
        waitUntil([&] { return cardOf("Trip") && cardOf("Trip")->header()->meta() == u"List · Today"; }));
    shell.clock.advanceDays(1);
    // The note gets a card of its own and leaves the row of Trip untouched in the store: the
    // change that refreshes the day belongs to another card.
    makeNote(QStringLiteral("Ideas"), QString(), shell.clock.now());
    EXPECT_TRUE(waitUntil([&] { return cardOf("Trip")->header()->meta() == u"List · Yesterday"; }))
        << cardOf("Trip")->header()->meta().toStdString();
}

TEST_F(HomeScreenTest, ASharedListsCardCutsALongOwnersNameAndKeepsTheRole)
{
    makeMainList();
    db::TaskList shared = makeList(QStringLiteral("Shared"));
    shared.sharedRole = QStringLiteral("editor");
    shared.ownerName = QStringLiteral("Bartholomew Alexander Fitzgerald-Montgomery of the Northern Reaches");
    await(repository().updateList(shared));
    open(true, {1240, 800});
    ListCard* card = nullptr;
    // The predicate stores the card it found, so after the wait the pointer is the one whose text
    // was just checked.
    ASSERT_TRUE(waitUntil(
        [&] { return (card = cardOf("Shared")) && card->header()->meta().startsWith(u"Shared by "); }));
    const QString meta = card->header()->meta();
    EXPECT_TRUE(meta.endsWith(u" · Editor · Today")) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QChar(0x2026))) << "the owner's name is cut";
    // Drops the last part, the day, and keeps owner and role: "Shared by … · Editor · Today"
    // becomes "Shared by … · Editor". That piece is what must fit the chip's width.
    const QString kind = meta.section(QStringLiteral(" · "), 0, -2);
    EXPECT_LE(QFontMetrics(card->header()->metaFont()).horizontalAdvance(kind), SharedChip::maxWidth);
    EXPECT_LE(card->width(), lists().width()) << "the card stays inside its pane";
}

TEST_F(HomeScreenTest, TappingACompactRowCompletesItWithUndo)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    const db::Task task = makeTask(list.id, QStringLiteral("Post"));
    // No main list was stored, so this also shows that the cards work without one.
    open(true);
    ASSERT_TRUE(waitUntil(
        [&] { return cardOf("Errands") && cardOf("Errands")->rows()->rowsModel().taskRowCount() == 1; }));
    CompactTaskRows* rows = cardOf("Errands")->rows();
    // rowRect is in the viewport's coordinates, and the click on the row itself is enough to
    // complete the task.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(task.id).center());
    ASSERT_TRUE(waitUntil([&] { return toast() && toast()->text() == u"Task done"; }));
    EXPECT_TRUE(storedTask(task.id).done);
    // The action on the toast takes the completion back in the store, not just on the card.
    QTest::mouseClick(toast()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !storedTask(task.id).done; }));
}

TEST_F(HomeScreenTest, SearchFiltersTheCardsAndClosingItClearsTheQuery)
{
    makeList(QStringLiteral("Groceries"));
    makeNote(QStringLiteral("Ideas"), QStringLiteral("a kite"), at(14, 9));
    open(true);
    ASSERT_TRUE(waitUntil([&] { return lists().cards().size() == 2; }));
    QTest::mouseClick(lists().searchButton(), Qt::LeftButton);
    ASSERT_TRUE(lists().searchField()->isVisible());
    EXPECT_TRUE(lists().searchField()->hasFocus());
    // Matches the "kite" in the body of Ideas; neither title contains it, and the case differs.
    QTest::keyClicks(lists().searchField(), QStringLiteral("KITE"));
    ASSERT_TRUE(waitUntil([&] { return lists().cards().size() == 1; }));
    // Adds to what is there: the query becomes "KITEs", which matches nothing, so the empty state
    // takes the place of the cards.
    QTest::keyClicks(lists().searchField(), QStringLiteral("s"));
    ASSERT_TRUE(waitUntil([&] { return lists().showsEmptyState(); }));
    EXPECT_EQ(lists().emptyState()->messageLabel()->text(),
              u"No lists or notes yet. Create one from the bar above.");

    QTest::mouseClick(lists().searchButton(), Qt::LeftButton);
    EXPECT_FALSE(lists().searchField()->isVisible());
    // The query lives in the provider, outside the field. Hiding the field without clearing it
    // would leave the cards filtered with nothing on screen to tell why.
    EXPECT_EQ(appServices().listsSearchProvider.value(), u"");
    ASSERT_TRUE(waitUntil([&] { return lists().cards().size() == 2; }));
}

TEST_F(HomeScreenTest, FocusCardTakesNoRoomUntilATaskIsOngoing)
{
    const db::TaskList mainList = makeMainList();
    const db::Task task = makeTask(mainList.id, QStringLiteral("Write report"));
    open(false);
    // The card exists from the start and is merely hidden, so this pointer serves for the whole
    // test.
    FocusCard* card = main().focusCard();
    EXPECT_TRUE(card->isHidden());
    await(repository().setFocus(task));
    // The list's name may arrive after the card has appeared, so the caption is part of the wait.
    ASSERT_TRUE(
        waitUntil([&] { return card->isVisible() && card->caption()->text().contains(u"Main list"); }));
    EXPECT_EQ(card->caption()->text(), u"ONGOING  · Main list");
    EXPECT_EQ(card->doneButton()->toolTip(), u"Done");

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, card->height() / 2));
    // The logging hooks note the call instead of opening anything: one entry means that the click
    // asked for the editor once.
    EXPECT_EQ(log.calls, QStringList{"editor Write report"});

    // Done and stop both hide the card. Done completes the task and offers an undo that brings the
    // card back, while stop leaves the task open, as the last check shows.
    QTest::mouseClick(card->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return card->isHidden(); }));
    ASSERT_TRUE(toast());
    QTest::mouseClick(toast()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); }));

    QTest::mouseClick(card->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return card->isHidden(); }));
    EXPECT_FALSE(storedTask(task.id).done);
}

TEST_F(HomeScreenTest, BriefingCardShowsTheDaysLinesUntilDismissed)
{
    // The dismissed day is static and HomeFixture does not clear it. It is cleared here as well as
    // at the end, because a failed ASSERT would return before the last line.
    BriefingCardState::dismissedDay().set(std::nullopt);
    const db::TaskList mainList = makeMainList();
    makeTask(mainList.id, QStringLiteral("A"));
    open(false);
    BriefingCard* card = main().briefingCard();
    // The card can be visible before its first showing is recorded, and the next check
    // dereferences that record.
    ASSERT_TRUE(waitUntil([&] { return card->isVisible() && card->state().firstShown(); }));
    EXPECT_EQ(*card->state().firstShown(), shell.clock.now());
    EXPECT_FALSE(card->lines().isEmpty());
    EXPECT_EQ(card->reviewButton()->text(), u"Open review");

    QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
    // Hidden within the click, while the write to the store ends later and is therefore awaited.
    EXPECT_TRUE(card->isHidden());
    ASSERT_TRUE(waitUntil([&] {
        return await(appServices().databaseProvider.read().getValue(QStringLiteral("briefing_dismissed"))) ==
               u"2026-12-14";
    }));
    BriefingCardState::dismissedDay().set(std::nullopt);
}

class ListsScreenTest : public test::HomeFixture {};

// The lists pane beside an open list is 380 wide at a window of 1024: a long owner's name and a long
// list name still leave the role and the day whole, the title gives way, and the card stays in its pane.
TEST_F(ListsScreenTest, ASharedListsCardFitsTheListsPaneWithItsRoleAndDayWhole)
{
    // The list of the first pass stays in the store and has the same name as the second, which is
    // why the card is looked up by id below.
    for (const char* role : {"viewer", "editor"}) {
        db::TaskList shared =
            makeList(QStringLiteral("Weekend groceries for the whole family and the neighbours"));
        makeTask(shared.id, QStringLiteral("Oat milk"));
        shared.sharedRole = QString::fromLatin1(role);
        shared.ownerName =
            QStringLiteral("Bartholomew Alexander Fitzgerald-Montgomery of the Northern Reaches");
        putRaw<db::TaskListsTable>(shared);
        // Both directions are laid out, since a card that is too wide sticks out on the right in
        // one and on the left in the other.
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QWidget pane;
            pane.setLayoutDirection(direction);
            pane.resize(masterPaneWidth, 700);
            auto* layout = new QVBoxLayout(&pane);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* screen = new ListsScreen(appServices(), log.hooks(), false, &pane);
            layout->addWidget(screen);
            pane.show();
            ListCard* card = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                for (CardFrame* frame : screen->listsSection()->cards())
                    if (auto* list = qobject_cast<ListCard*>(frame); list && list->list().id == shared.id)
                        card = list;
                return card && card->header()->meta().startsWith(u"Shared by ");
            }));
            drainEvents();
            const std::string context = role + std::string(direction == Qt::RightToLeft ? " rtl" : " ltr");
            auto* meta = card->header()->findChild<QLabel*>(QStringLiteral("cardMeta"));
            // The card's corner is mapped to the pane's coordinates, so the check holds however
            // many widgets lie between the two.
            const QRect cardInPane(card->mapTo(&pane, QPoint()), card->size());
            EXPECT_TRUE(pane.rect().contains(cardInPane)) << context;
            // The hint is the width the whole text needs. The string returned by meta() would
            // still end in the day if the painted label were cut, so the width has to be measured
            // too.
            EXPECT_GE(meta->width(), meta->sizeHint().width()) << context << ": the end is cut";
            EXPECT_TRUE(card->rect().contains(QRect(meta->mapTo(card, QPoint()), meta->size()))) << context;
            EXPECT_TRUE(card->header()->meta().endsWith(u" · Today")) << context;
            // The title may shrink to make room for the role and the day, but not to nothing.
            EXPECT_GT(card->header()->findChild<QLabel*>(QStringLiteral("cardTitle"))->width(), 0) << context;
        }
    }
}

TEST_F(ListsScreenTest, MeetingsTabOnlyWhenAskedFor)
{
    makeList(QStringLiteral("Groceries"));
    // The screens of this test are never shown: tabs, titles and the current page can be read
    // without that.
    ListsScreen plain(appServices(), log.hooks(), false);
    EXPECT_EQ(plain.tabs(), nullptr);
    EXPECT_EQ(plain.listsSection()->searchButton(), nullptr);
    EXPECT_EQ(plain.titleBar()->title(), u"Lists & notes");

    // The meetings page comes from a callback that receives the parent, and the parent then owns
    // the widget it returns.
    ListsScreen tabbed(appServices(), log.hooks(), true, nullptr, [](QWidget* parent) {
        auto* meetings = new QLabel(QStringLiteral("meetings"), parent);
        meetings->setObjectName(QStringLiteral("meetings"));
        return meetings;
    });
    ASSERT_NE(tabbed.tabs(), nullptr);
    // In a tab's text a single ampersand would mark a shortcut letter, so it is doubled there; the
    // title bar above has it once.
    EXPECT_EQ(tabbed.tabs()->tabText(0), u"Lists && notes");
    EXPECT_EQ(tabbed.tabs()->tabText(1), u"Meetings");
    EXPECT_EQ(tabbed.views()->currentWidget(), tabbed.listsSection());
    // Choosing the tab switches the page within the call, with no event turn needed.
    tabbed.tabs()->setCurrentIndex(1);
    EXPECT_EQ(tabbed.views()->currentWidget()->objectName(), u"meetings");
}

} // namespace
} // namespace tavrik::ui
