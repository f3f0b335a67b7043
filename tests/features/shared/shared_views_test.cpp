/*
 * Drives the shared widgets as a user would, with simulated clicks, keys and wheel turns, and
 * checks what they show and what the caller gets back. Prompts, time pickers and colour sheets
 * answer later: a test opens one over a window, finds it there, acts on it and then awaits the
 * answer, where nullopt means dismissed. Other tests call plain functions or build a widget on the
 * spot. The colour palette belongs to the whole process, so a test that changes it must set a
 * light one again before it ends.
 */
#include "async.h"
#include "fake_timers.h"
#include "shown_text.h"

#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/button_text.h"
#include "features/shared/color_picker.h"
#include "features/shared/empty_state.h"
#include "features/shared/entry_menu.h"
#include "features/shared/plain_tool_tip.h"
#include "features/shared/priority_flag.h"
#include "features/shared/prompt_text.h"
#include "features/shared/section_bar.h"
#include "features/shared/segmented_control.h"
#include "features/shared/switch_toggle.h"
#include "features/shared/time_picker.h"
#include "features/shared/toast.h"
#include "features/shared/wheel_guard.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;

// Gives each test its own window, already shown, to open dialogs and sheets over. GoogleTest
// builds a new fixture for every test, so nothing left open in one reaches the next.
class SharedViewsTest : public ::testing::Test {
protected:
    SharedViewsTest()
    {
        // Large enough to leave free space around a sheet's panel, which the tests click to
        // dismiss it.
        window.resize(800, 600);
        window.show();
    }

    // The one shown: a closed one may not have gone yet.
    template <class Dialog>
    Dialog* openDialog()
    {
        // Pending events run first, so that the search sees the state after the last open or close
        // has settled.
        test::drainEvents();
        for (Dialog* dialog : window.findChildren<Dialog*>())
            if (dialog->isVisible())
                return dialog;
        // Callers must be ready for null when no such dialog is visible.
        return nullptr;
    }

    // Declared before the window and so destroyed after it: views that are children of the window
    // can still use these messages while they go.
    std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("en"));
    QWidget window;
};

TEST_F(SharedViewsTest, PromptGivesTheTrimmedTextOnConfirmOrEnterAndNothingWhenClosed)
{
    // No confirm label is given here, so the button falls back to "Create"; the last argument is
    // the text the field starts with.
    auto answer = promptText(&window, *l10n, QStringLiteral("List name…"), QStringLiteral("Rename"),
                             std::nullopt, QStringLiteral("Groceries"));
    auto* dialog = openDialog<PromptTextDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), u"Groceries");
    EXPECT_EQ(dialog->confirmButton()->text(), u"Create");
    EXPECT_EQ(dialog->closeButton()->toolTip(), u"Close");
    // Confirming an empty field is still an answer: an empty string, which the caller can tell
    // from the nullopt of a dismissed prompt.
    dialog->field()->clear();
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(await(answer), std::optional<QString>(QString()));

    answer = promptText(&window, *l10n, QString(), QString(), QStringLiteral("Save"));
    dialog = openDialog<PromptTextDialog>();
    EXPECT_EQ(dialog->confirmButton()->text(), u"Save");
    // The spaces at both ends are typed on purpose; only the inner one may survive in "Weekly
    // plan".
    QTest::keyClicks(dialog->field(), QStringLiteral("  Weekly plan  "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_EQ(await(answer), std::optional<QString>(QStringLiteral("Weekly plan")));

    answer = promptText(&window, *l10n, QString(), QString());
    dialog = openDialog<PromptTextDialog>();
    // Text is typed before Escape to show that dismissing drops it instead of returning it.
    QTest::keyClicks(dialog->field(), QStringLiteral("typed"));
    QTest::keyClick(dialog->field(), Qt::Key_Escape);
    EXPECT_EQ(await(answer), std::nullopt);

    answer = promptText(&window, *l10n, QString(), QString());
    QTest::mouseClick(openDialog<PromptTextDialog>()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(await(answer), std::nullopt);
}

TEST_F(SharedViewsTest, PromptClosesOnAClickAroundItAndGivesTheKeyboardBack)
{
    // A widget has the keyboard focus only in the active window, so without this the focus checks
    // below could not hold.
    QApplication::setActiveWindow(&window);
    // Holds the focus before the prompt opens, and must have it again once the prompt is gone.
    auto* before = new QLineEdit(&window);
    before->show();
    before->setFocus();
    auto answer = promptText(&window, *l10n, QString(), QStringLiteral("Rename"));
    auto* prompt = openDialog<PromptTextDialog>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->field()->hasFocus());
    // The card itself is no outside.
    QTest::keyClicks(prompt->field(), QStringLiteral("typed"));
    // The point is in the prompt's own coordinates, so it lands on the card near its corner; the
    // answer must stay pending.
    QTest::mouseClick(prompt, Qt::LeftButton, {}, QPoint(4, 4));
    test::drainEvents();
    EXPECT_FALSE(answer.isFinished());

    // The prompt lies in a sheet that covers the window, and clicks around the card go to that
    // sheet.
    BottomSheet* around = BottomSheet::openOver(&window);
    ASSERT_NE(around, nullptr);
    // If the panel reached this point, the click below would land inside it and prove nothing.
    ASSERT_FALSE(around->panel()->geometry().contains(QPoint(5, 5)));
    QTest::mouseClick(around, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(await(answer), std::nullopt);
    EXPECT_TRUE(before->hasFocus());
    // With the prompt dismissed, no sheet may be left over the window to catch later clicks.
    EXPECT_EQ(BottomSheet::openOver(&window), nullptr);
}

// Enter answers the prompt only: a dialog under it keeps its default button.
TEST_F(SharedViewsTest, EnterInAPromptOverADialogLeavesTheDialogOpen)
{
    QDialog host(&window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &host);
    // QDialog presses its default button when Enter reaches it unhandled, so a prompt that let the
    // key through would click OK and show up in this spy.
    ok->setDefault(true);
    QSignalSpy pressed(ok, &QPushButton::clicked);
    host.resize(480, 360);
    host.open();
    test::drainEvents();
    // The prompt is asked for by a button inside the dialog, and must open within that dialog for
    // the search below to find it.
    auto answer = promptText(ok, *l10n, QString(), QString());
    test::drainEvents();
    auto* prompt = host.findChild<PromptTextDialog*>();
    ASSERT_NE(prompt, nullptr);
    QTest::keyClicks(prompt->field(), QStringLiteral("Tag"));
    QTest::keyClick(prompt->field(), Qt::Key_Return);
    EXPECT_EQ(await(answer), std::optional<QString>(QStringLiteral("Tag")));
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(pressed.count(), 0);
}

// In the 12-hour form 12 is the first hour of its half, so "12:05 am" is 0:05 and "12:05 PM" is
// 12:05. Minutes may be left out with a day half, as in "7 p.m.", but need two digits when given,
// so "5:3" is refused. An hour outside 1 to 12 with a day half, such as "17:30 PM" or "0:30 AM",
// is refused rather than corrected.
TEST(TypedTimeTest, TwentyFourHourAndTwelveHourFormsInAnyCaseAndNothingElse)
{
    const QLocale english(QStringLiteral("en"));
    const std::pair<const char*, std::optional<QTime>> cases[] = {
        {"17:30", QTime(17, 30)},
        {"5:30 PM", QTime(17, 30)},
        {"5:30 pm", QTime(17, 30)},
        {"5:30pm", QTime(17, 30)},
        {"5:30 Pm", QTime(17, 30)},
        {"5:30 AM", QTime(5, 30)},
        {"12:05 am", QTime(0, 5)},
        {"12:05 PM", QTime(12, 5)},
        {" 9:05 ", QTime(9, 5)},
        {"0:00", QTime(0, 0)},
        {"7 p.m.", QTime(19, 0)},
        {"23:59", QTime(23, 59)},
        {"17:30 PM", std::nullopt},
        {"0:30 AM", std::nullopt},
        {"24:00", std::nullopt},
        {"5:60", std::nullopt},
        {"5:3", std::nullopt},
        {"", std::nullopt},
        {"half past five", std::nullopt},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(parseTypedTime(QString::fromUtf8(typed), english), expected) << typed;
    // What the field shows in a locale is read back, whatever its digits and its day halves.
    for (const char* name : {"en", "en_GB", "ar", "de"}) {
        const QLocale locale{QString::fromLatin1(name)};
        // These four cover the turns of a 12-hour clock: the hour after midnight, the morning,
        // noon and the afternoon. The text is made by the same locale that reads it, so the round
        // trip must give the time back exactly.
        for (const QTime time : {QTime(0, 5), QTime(5, 30), QTime(12, 0), QTime(17, 30)})
            EXPECT_EQ(parseTypedTime(locale.toString(time, QLocale::ShortFormat), locale), time)
                << name << " " << locale.toString(time, QLocale::ShortFormat).toStdString();
    }
}

TEST_F(SharedViewsTest, TimePickerTakesATypedTwelveHourTimeAndRefusesWhatIsNoTime)
{
    // British English shows times on a 24-hour clock, hence "09:00" in the field, yet the typed
    // "5:30 PM" further down must be taken as well.
    auto picked = pickTime(&window, *l10n, QTime(9, 0), QLocale(QStringLiteral("en_GB")));
    auto* dialog = openDialog<TimePickerDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->editor()->text(), u"09:00");
    EXPECT_TRUE(dialog->errorLabel()->isHidden());

    dialog->editor()->selectAll();
    // Refused text must neither close the dialog nor finish the answer; it only brings up the
    // error line.
    QTest::keyClicks(dialog->editor(), QStringLiteral("25:00"));
    QTest::keyClick(dialog->editor(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_FALSE(picked.isFinished());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->errorLabel()->isHidden());
    EXPECT_EQ(dialog->errorLabel()->text(), u"Type a time such as 17:30 or 5:30 PM.");

    dialog->editor()->selectAll();
    QTest::keyClicks(dialog->editor(), QStringLiteral("5:30 PM"));
    // The error goes as soon as the text is edited, before Enter is pressed again.
    EXPECT_TRUE(dialog->errorLabel()->isHidden());
    QTest::keyClick(dialog->editor(), Qt::Key_Return);
    EXPECT_EQ(await(picked), std::optional<QTime>(QTime(17, 30)));

    // A refused text then dismissed gives nothing.
    picked = pickTime(&window, *l10n, QTime(9, 0), QLocale(QStringLiteral("en")));
    dialog = openDialog<TimePickerDialog>();
    dialog->editor()->setText(QStringLiteral("later"));
    // OK refuses "later" and leaves the dialog open, so the Escape that follows is what ends it;
    // the starting 9:00 must not come back as an answer.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTest::keyClick(dialog->editor(), Qt::Key_Escape);
    EXPECT_EQ(await(picked), std::nullopt);
}

TEST(WheelGuardTest, TheWheelScrollsTheFormUntilTheDropDownIsFocused)
{
    QScrollArea form;
    auto* content = new QWidget;
    // Four times as high as the form, so that there is something to scroll.
    content->setFixedSize(200, 1200);
    auto* box = new QComboBox(content);
    box->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    box->move(10, 100);
    takeWheelOnlyWhenFocused(box);
    auto* other = new QLineEdit(content);
    other->move(10, 10);
    form.setWidget(content);
    form.resize(240, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Keeps the focus away from the drop-down for the first turn.
    other->setFocus();
    // Sends one notch of the wheel downwards over the drop-down. A box that takes it moves to the
    // next item; one that ignores it leaves it to the scroll area around it.
    const auto turn = [&] {
        const QPointF at(box->rect().center());
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As from the window system: only then does the application hand an ignored wheel on.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // Calls notify directly because sendEvent would clear the spontaneous mark set just above.
        qApp->notify(box, &wheel);
    };

    // Without a range to scroll, the first turn could not move the form whatever the drop-down
    // did.
    ASSERT_GT(form.verticalScrollBar()->maximum(), 0);
    turn();
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_GT(form.verticalScrollBar()->value(), 0);

    box->setFocus();
    // The first turn has already scrolled the form, so the second is measured against this
    // position and not against zero.
    const int scrolled = form.verticalScrollBar()->value();
    turn();
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(form.verticalScrollBar()->value(), scrolled);
    // A combo box starts with a policy that also takes focus from the wheel; a turn over it would
    // then focus it and change its value in one go.
    EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
}

// The current colour is given as "#E0447C" and must mark the swatch "#e0447c". What comes back is
// the palette's own lower-case text, so stored colours keep one spelling.
TEST_F(SharedViewsTest, ColourSheetMarksTheCurrentColourWhateverItsCaseAndGivesThePalettesText)
{
    auto chosen = pickColor(&window, *l10n, QStringLiteral("#E0447C"));
    BottomSheet* sheet = BottomSheet::openOver(&window);
    ASSERT_NE(sheet, nullptr);
    const auto swatches = sheet->findChildren<ColorSwatchButton*>();
    ASSERT_EQ(swatches.size(), 10);
    // Collects every marked swatch instead of stopping at the first, so a second mark would fail
    // the comparison too.
    QStringList marked;
    for (ColorSwatchButton* swatch : swatches) {
        if (swatch->isSelected())
            marked << swatch->hex();
    }
    EXPECT_EQ(marked, QStringList{QStringLiteral("#e0447c")});
    EXPECT_EQ(swatches[0]->accessibleName(), u"Colour #3563e9");
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    EXPECT_EQ(await(chosen), std::optional<QString>(QStringLiteral("#3563e9")));
    EXPECT_EQ(BottomSheet::openOver(&window), nullptr);

    chosen = pickColor(&window, *l10n, QStringLiteral("#3563e9"));
    QTest::keyClick(BottomSheet::openOver(&window), Qt::Key_Escape);
    EXPECT_EQ(await(chosen), std::nullopt);

    // An empty current colour must still open the sheet.
    chosen = pickColor(&window, *l10n, QString());
    sheet = BottomSheet::openOver(&window);
    // A click on the dimmed window above the panel.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(400, 10));
    EXPECT_EQ(await(chosen), std::nullopt);
}

// Every view that draws a priority reads this one table; a value off the scale, however it arrives, has
// no colour rather than the colour of the lowest priority.
TEST(PriorityColourTest, ThreeColoursOnTheScaleAndNoneOffIt)
{
    // The last case is 4294967299, whose low 32 bits are 3: cut to a 32-bit int on the way, it
    // would wrongly get the colour of priority 3.
    const struct {
        qint64 priority;
        std::optional<QColor> color;
    } cases[] = {
        {3, QColor(0xE5, 0x39, 0x35)},
        {2, QColor(0xF9, 0xA8, 0x25)},
        {1, QColor(0x4F, 0xC3, 0xF7)},
        {0, std::nullopt},
        {4, std::nullopt},
        {-1, std::nullopt},
        {(qint64(1) << 32) + 3, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(priorityColor(c.priority), c.color) << c.priority;
}

TEST(UserTextTest, ButtonsMenusAndToolTipsShowUserTextAsItIs)
{
    // QPushButton reads a single "&" as the mark of an Alt shortcut, so user text has to reach it
    // escaped to show unchanged and to claim no key.
    QPushButton button;
    button.setText(buttonText(test::hostileName));
    EXPECT_EQ(test::shownButtonText(button.text()), test::hostileName);
    EXPECT_TRUE(button.shortcut().isEmpty()) << "Alt with a key of the name clicks nothing";
    QMenu menu;
    // The tab becomes a space and the "&" is doubled, which a menu draws as one.
    QAction* item = menu.addAction(buttonText(QStringLiteral("Tea\t& cake")));
    EXPECT_EQ(item->text(), u"Tea && cake") << "a tab would start the item's shortcut text";

    // Tool tips may be taken for rich text, so tags, entities, line breaks and the empty text are
    // each sent through and must read the same on screen.
    for (const QString& text : {test::hostileName, QStringLiteral("A & B"), QStringLiteral("1 &lt; 2"),
                                QStringLiteral("plain"), QStringLiteral("<i>first</i>\nsecond"), QString()}) {
        EXPECT_EQ(test::shownToolTip(plainToolTip(text)), text) << text.toStdString();
    }
}

TEST(EmptyStateTest, IllustrationTakesPartOfTheHeightAndDisappearsInLowPanes)
{
    // The size is 45 percent of the height, rounded down and capped at 220: 133 gives 59.85 and so
    // 59, while 600 would give 270 and is cut to 220.
    const std::pair<int, int> sizes[] = {{120, 54}, {133, 59}, {136, 61}, {400, 180}, {600, 220}, {0, 0}};
    for (const auto& [height, size] : sizes)
        EXPECT_EQ(EmptyState::illustrationSize(height), size) << height;

    // A size of 54 could be worked out for this height, but the pane is too low and shows the
    // message alone.
    EmptyState low(QStringLiteral("Nothing here"), QStringLiteral(":/missing.svg"));
    low.resize(300, 120);
    EXPECT_FALSE(low.showsIllustration());
    // Plain text, so that a message holding markup is shown as written.
    EXPECT_EQ(low.messageLabel()->textFormat(), Qt::PlainText);
    EmptyState tall(QStringLiteral("Nothing here"), QStringLiteral(":/missing.svg"));
    tall.resize(300, 600);
    EXPECT_TRUE(tall.showsIllustration());
}

TEST(BarButtonTest, WithoutAnActionItLooksDisabledAndIgnoresTapsButKeepsItsTooltip)
{
    // Both buttons with an action count into this, so a click that reaches the wrong one, or none,
    // shows in the total.
    int taps = 0;
    BarButton idle(Icon::plus, QStringLiteral("Add"));
    BarButton live(Icon::plus, QStringLiteral("Add"), [&] { ++taps; });
    BarButton active(
        Icon::plus, QStringLiteral("Add"), [&] { ++taps; }, true);
    // Three looks for three states: no action, an action, and an action marked as active by the
    // last argument.
    EXPECT_EQ(idle.iconColor(), AppColors::neutral400());
    EXPECT_EQ(live.iconColor(), AppColors::neutral700());
    EXPECT_EQ(active.iconColor(), AppColors::accent700());
    EXPECT_EQ(idle.toolTip(), u"Add");
    QTest::mouseClick(&idle, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(&live, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // A button with an action that is switched off looks as off as one without.
    live.setEnabled(false);
    active.setEnabled(false);
    EXPECT_EQ(live.iconColor(), AppColors::neutral400());
    EXPECT_EQ(active.iconColor(), AppColors::neutral400());
}

TEST(SearchFieldTest, ReportsTheWholeTextAfterEveryChange)
{
    // Two letters and a Backspace make three edits, and each reports the full text of that moment,
    // not the letter added or removed.
    QStringList seen;
    SearchField field([&](const QString& text) { seen << text; }, QStringLiteral("Search…"));
    QTest::keyClicks(&field, QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a")}));
    EXPECT_EQ(field.placeholderText(), u"Search…");
}

TEST_F(SharedViewsTest, OneToastAtATimeClosedByItsTimerOrItsAction)
{
    // Virtual time stands still until advanced, so the toasts here close exactly when the test
    // says so and without real waiting.
    test::FakeTimerFactory timers;
    int undone = 0;
    Toast::show(&window, QStringLiteral("First"), {}, std::chrono::seconds(3), &timers);
    Toast* second =
        Toast::show(&window, QStringLiteral("<b>Second</b>"), {QStringLiteral("Undo"), [&] { ++undone; }},
                    std::chrono::seconds(3), &timers);
    // The second toast takes the place of the first although the first one's three seconds have
    // not begun to pass.
    EXPECT_EQ(Toast::current(&window), second);
    EXPECT_EQ(second->text(), u"<b>Second</b>");
    EXPECT_FALSE(second->actionButton()->isHidden());
    // The action runs once and closes the toast without any time passing.
    QTest::mouseClick(second->actionButton(), Qt::LeftButton);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(Toast::current(&window), nullptr);

    Toast::show(&window, QStringLiteral("Third"), {}, std::chrono::seconds(3), &timers);
    // Stops one millisecond short of three seconds to pin the limit from both sides: still there
    // at 2999, gone at 3000.
    timers.advance(std::chrono::milliseconds(2999));
    EXPECT_NE(Toast::current(&window), nullptr);
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(Toast::current(&window), nullptr);
    // The closed toasts go before the virtual timers they hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SwitchToggleTest, ClickAndSpaceToggle)
{
    SwitchToggle toggle;
    toggle.show();
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    // One signal for the click and one for Space, with none extra.
    EXPECT_EQ(toggled.count(), 2);
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle.isChecked());
}

TEST(SegmentedControlTest, OneChoiceAtATimeDrawnOnTheAccentTintInBothBrightnesses)
{
    SegmentedControl control;
    QToolButton* comments = control.addSegment(QStringLiteral("comments"));
    QToolButton* activity = control.addSegment(QStringLiteral("activity"));
    comments->setText(QStringLiteral("Comments"));
    activity->setText(QStringLiteral("Activity"));
    control.resize(320, control.sizeHint().height());
    control.show();
    // The first segment added is chosen without a click, so the control starts with a choice.
    EXPECT_TRUE(comments->isChecked());
    QTest::mouseClick(activity, Qt::LeftButton);
    EXPECT_TRUE(activity->isChecked());
    EXPECT_FALSE(comments->isChecked());
    // Segments share the width evenly, whatever the length of their labels.
    EXPECT_EQ(comments->width(), activity->width());

    for (const bool dark : {false, true}) {
        // The palette is switched before the signal goes out, so that views which repaint on it
        // find the new colours.
        AppColors::apply(dark ? Brightness::dark : Brightness::light, {});
        emit ThemeChanges::instance().changed();
        const AppPalette& colors = AppColors::current();
        const QImage look = control.grab().toImage();
        // Sampled beside the labels, inside the rounded corners.
        const QPoint chosen(activity->geometry().left() + 8, activity->geometry().center().y());
        const QPoint other(comments->geometry().left() + 8, comments->geometry().center().y());
        EXPECT_EQ(look.pixelColor(chosen), colors.accent100) << dark;
        EXPECT_EQ(look.pixelColor(other), colors.fill) << dark;
        // A pixel at the left edge, halfway down, shows that the fill reaches the rim beside the
        // segment that is not chosen.
        EXPECT_EQ(look.pixelColor(1, control.height() / 2), colors.fill) << dark;
    }
    // Leaves the process in a light palette; otherwise later tests would run in the dark one of
    // the last round.
    AppColors::apply(Brightness::light, QStringLiteral("indigo"));
    emit ThemeChanges::instance().changed();
}

TEST(EntryMenuTest, EveryEntryStands48PixelsHighInsideABorder)
{
    QWidget owner;
    QMenu* menu = makeEntryMenu(&owner, QStringLiteral("entries"));
    addMenuEntries(menu,
                   {{QStringLiteral("a"), QStringLiteral("Daily & weekly review")},
                    {QStringLiteral("b"), QStringLiteral("Archive")}},
                   [](const QString&) {});
    // popup() returns at once, where exec() would block the test; the menu has to be laid out
    // before its entries can be measured.
    menu->popup(QPoint(0, 0));
    test::drainEvents();
    for (QAction* action : menu->actions())
        EXPECT_EQ(menu->actionGeometry(action).height(), 48) << action->text().toStdString();
    // The style must reserve at least one pixel around the entries, or the border would have no
    // room.
    EXPECT_GE(menu->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu), 1);
    const QImage look = menu->grab().toImage();
    // The outermost pixel on the left, halfway down, must be the border itself.
    EXPECT_EQ(look.pixelColor(0, look.height() / 2), AppColors::current().neutral400);
    menu->close();
}

} // namespace
} // namespace tavrik::ui
