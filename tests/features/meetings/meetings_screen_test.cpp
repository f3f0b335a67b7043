/*
 * Drives the meetings screen as a user would, in a real window over the fixture's store, and
 * checks what it shows. Records are put before or after open, and waitForMeetings then holds the
 * test until the controller has read them; clicks and menu choices follow, and small helpers read
 * back titles, headers and the count line. The screen sits in a master-detail layout whose detail
 * pages are plain labels, so opening a meeting is checked by the layout's target alone. The range
 * picker is replaced by a function that notes what it was asked and answers with pickedRange.
 */
#include "meetings_fixture.h"

#include "core/direction/text_direction.h"
#include "features/shared/title_bar.h"
#include "features/meetings/meeting_card.h"
#include "features/meetings/meeting_filter_chip.h"
#include "features/meetings/meeting_group_header.h"
#include "features/meetings/meetings_screen.h"
#include "features/shared/empty_state.h"
#include "features/shared/master_detail.h"
#include "features/shared/section_bar.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class MeetingsScreenTest : public test::MeetingsFixture {
protected:
    // With embedded false the screen has a title bar of its own. The ASSERT macros leave only this
    // helper, not the test that called it.
    void open(bool embedded = true)
    {
        screen = new MeetingsScreen(appServices(), embedded);
        screen->setPickers(
            {.date = {}, .time = {}, .range = [this](QWidget*, DayRange initial, QDate first, QDate last) {
                 // pickedRange is read at the moment of asking, so a test sets it before it
                 // chooses the entry. Left empty, it stands for a dismissed picker.
                 askedRange = {initial, first, last};
                 return QtFuture::makeReadyFuture(pickedRange);
             }});
        panes = new MasterDetailLayout(
            screen,
            {QStringLiteral(":/assets/empty_lists.svg"), [](const AppLocalizations&) { return QString(); }},
            [](const DetailTarget&) { return new QLabel; }, appServices().localizationProvider.read(),
            appServices().settings, &window);
        window.resize(1200, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panes);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // An empty list looks the same before and after the first read, so the loading flag has to
        // tell that the read is over.
        ASSERT_TRUE(waitUntil([&] { return !appServices().meetingsProvider.value().loading; }));
        drainEvents();
    }
    // The usual space: two meetings of Apollo, one without a project, and a project without meetings.
    void putSpace()
    {
        putProject(QStringLiteral("P1"), QStringLiteral("Apollo"));
        putProject(QStringLiteral("P2"), QStringLiteral("Zephyr"));
        // One hour before the fixture's clock, so it is a meeting of today. Budget lies four days
        // back and Retro in the month before, which lets the date filters tell them apart.
        kickoff = putMeeting("Kickoff", at(14, 9), QStringLiteral("P1"), R"(["Dana Okafor"])");
        budget = putMeeting("Budget", at(10, 15));
        retro = putMeeting("Retro", QDateTime(QDate(2026, 11, 20), QTime(16, 0)), QStringLiteral("P1"));
    }
    void waitForMeetings(std::size_t count)
    {
        // Stored rows reach the screen through the event loop, so the count is polled. This cannot
        // wait for a change that leaves the number of meetings as it was.
        ASSERT_TRUE(waitUntil([&] { return screen->controller().meetings().size() == count; }));
        drainEvents();
    }
    static QDateTime at(int day, int hour) { return QDateTime(QDate(2026, 12, day), QTime(hour, 0)); }

    QStringList menuEntries(QAbstractButton* chip)
    {
        QTest::mouseClick(chip, Qt::LeftButton);
        // Without an open menu the result is an empty list, which then fails the test's
        // comparison.
        QMenu* menu = screen->openMenu();
        if (!menu)
            return {};
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("--") : action->text());
        // Closed without a choice, so reading the entries leaves the filters as they were.
        menu->close();
        return entries;
    }
    void choose(QAbstractButton* chip, const QString& entry)
    {
        QTest::mouseClick(chip, Qt::LeftButton);
        QMenu* menu = screen->openMenu();
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        // Matched by the exact text; an entry that is not there stops the helper below with its
        // name in the message, before the end iterator is dereferenced.
        auto found =
            std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == entry; });
        ASSERT_NE(found, actions.end()) << entry.toStdString();
        (*found)->trigger();
        menu->close();
        drainEvents();
    }
    QStringList shownTitles()
    {
        QStringList titles;
        for (MeetingCard* card : screen->cards())
            titles << card->note().title;
        return titles;
    }
    QStringList headerLabels()
    {
        QStringList labels;
        // The suffix lets one comparison check order, names and state together, as in "Apollo
        // open", "No project".
        for (MeetingGroupHeader* header : screen->groupHeaders())
            labels << header->label() + (header->isOpen() ? QStringLiteral(" open") : QString());
        return labels;
    }
    // The bar's line under its title.
    QString subtitle()
    {
        // Takes the first label whose text is not the title, so it relies on no other label coming
        // before the count line.
        for (QLabel* label : screen->bar()->findChildren<QLabel*>())
            if (label->text() != QStringLiteral("MEETINGS"))
                return label->text();
        return {};
    }

    // Destroyed before the base class's shell, so the widgets in it go while the providers they
    // use still exist.
    QWidget window;
    MeetingsScreen* screen = nullptr;
    MasterDetailLayout* panes = nullptr;
    std::optional<DayRange> pickedRange;
    // The starting range and the two bounds from the latest call of the picker.
    std::tuple<DayRange, QDate, QDate> askedRange;
    db::Note kickoff, budget, retro;
};

TEST_F(MeetingsScreenTest, EmptyTextsFollowWhatHidesTheMeetings)
{
    open();
    EXPECT_TRUE(screen->showsEmptyState());
    EXPECT_EQ(
        screen->emptyState()->messageLabel()->text(),
        QStringLiteral("No meetings yet.\nRecord a Google Meet call with the extension, or add one here."));
    // isVisibleTo tells whether the bar would show if the screen did, so hiding it must be the
    // screen's own doing.
    EXPECT_FALSE(screen->filterBar()->isVisibleTo(screen)) << "no filters without meetings";

    putSpace();
    waitForMeetings(3);
    EXPECT_FALSE(screen->showsEmptyState());
    EXPECT_TRUE(screen->filterBar()->isVisibleTo(screen));
    EXPECT_EQ(subtitle(), QStringLiteral("3 meetings"));

    // Only Kickoff falls on December 14, the clock's day.
    choose(screen->dateChip(), QStringLiteral("Today"));
    EXPECT_EQ(subtitle(), QStringLiteral("1 of 3"));
    EXPECT_EQ(screen->dateChip()->label(), QStringLiteral("Today"));
    EXPECT_TRUE(screen->dateChip()->isActive());
    ASSERT_TRUE(screen->clearButton()->isVisibleTo(screen));

    // The filters add up: the one meeting without a project is Budget of December 10, which Today
    // leaves out, so nothing remains.
    choose(screen->projectChip(), QStringLiteral("No project"));
    EXPECT_TRUE(screen->showsEmptyState());
    EXPECT_EQ(screen->emptyState()->messageLabel()->text(),
              QStringLiteral("No meetings match these filters."));
    EXPECT_EQ(subtitle(), QStringLiteral("0 of 3"));

    // Both filters are still set while the search runs, so the search decides which empty text is
    // shown.
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
    EXPECT_EQ(screen->emptyState()->messageLabel()->text(),
              QStringLiteral("No meeting matches your search."));

    // Clearing resets both chips, and the second click on the search button closes the field.
    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    EXPECT_EQ(subtitle(), QStringLiteral("3 meetings"));
    EXPECT_FALSE(screen->clearButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->searchField()->isVisibleTo(screen));
    EXPECT_EQ(screen->controller().query(), QString()) << "closing the search empties it";
}

TEST_F(MeetingsScreenTest, GroupsStartClosedAndOpenWithTheirToggle)
{
    putSpace();
    open();
    waitForMeetings(3);
    EXPECT_EQ(headerLabels(), (QStringList{"Apollo", "No project"}));
    EXPECT_TRUE(shownTitles().isEmpty());

    // A click on the header itself toggles the group, just as its button does below. The headers
    // are fetched anew for each click, so no pointer from before a change is used.
    QTest::mouseClick(screen->groupHeaders().at(0), Qt::LeftButton);
    EXPECT_EQ(headerLabels(), (QStringList{"Apollo open", "No project"}));
    EXPECT_EQ(shownTitles(), (QStringList{"Kickoff", "Retro"}));
    EXPECT_EQ(screen->groupHeaders().at(0)->expandButton()->toolTip(), QStringLiteral("Hide meetings"));

    QTest::mouseClick(screen->groupHeaders().at(1)->expandButton(), Qt::LeftButton);
    EXPECT_EQ(shownTitles(), (QStringList{"Kickoff", "Retro", "Budget"}));
    QTest::mouseClick(screen->groupHeaders().at(0)->expandButton(), Qt::LeftButton);
    EXPECT_EQ(shownTitles(), QStringList{"Budget"});

    // A project filter opens every group, and the toggles wait until it is removed.
    choose(screen->projectChip(), QStringLiteral("Apollo"));
    EXPECT_EQ(headerLabels(), QStringList{"Apollo open"});
    // Apollo was closed by its button before the filter was set. This click changes nothing on
    // screen while the filter holds the group open, but it is remembered: closed becomes open,
    // which shows once all projects are back.
    QTest::mouseClick(screen->groupHeaders().at(0), Qt::LeftButton);
    EXPECT_EQ(shownTitles(), (QStringList{"Kickoff", "Retro"}));
    choose(screen->projectChip(), QStringLiteral("All projects"));
    EXPECT_EQ(headerLabels(), (QStringList{"Apollo open", "No project open"}));
}

TEST_F(MeetingsScreenTest, SearchFindsAttendeesAndOpensTheGroups)
{
    putSpace();
    open();
    waitForMeetings(3);
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->searchField()->isVisibleTo(screen));
    EXPECT_TRUE(screen->searchButton()->isActive());
    // The leading space and the capitals do not matter: the text is found in "Dana Okafor", who
    // attends Kickoff. Apollo's group is still closed at this point, and the search shows its card
    // without a click.
    QTest::keyClicks(screen->searchField(), QStringLiteral(" OKAF"));
    EXPECT_EQ(shownTitles(), QStringList{"Kickoff"});
    EXPECT_EQ(subtitle(), QStringLiteral("1 of 3"));
    ASSERT_EQ(screen->cards().size(), 1);
    EXPECT_EQ(screen->cards().at(0)->attendees()->text(), QStringLiteral("Dana Okafor"));
}

TEST_F(MeetingsScreenTest, TheProjectMenuOffersOnlyWhatTheMeetingsUse)
{
    putSpace();
    open();
    waitForMeetings(3);
    // Zephyr is stored, but no meeting belongs to it yet, so it is not offered. The separator
    // parts the fixed entries from the projects.
    EXPECT_EQ(menuEntries(screen->projectChip()),
              (QStringList{"All projects", "No project", "--", "Apollo"}));
    EXPECT_EQ(screen->projectChip()->label(), QStringLiteral("All projects"));
    EXPECT_FALSE(screen->projectChip()->isActive());

    choose(screen->projectChip(), QStringLiteral("Apollo"));
    EXPECT_EQ(screen->projectChip()->label(), QStringLiteral("Apollo"));
    EXPECT_TRUE(screen->projectChip()->isActive());
    // The default colour of putProject, which Apollo was stored with.
    EXPECT_EQ(screen->controller().projectColor(), QColor(QStringLiteral("#E53935")));

    budget.projectId = QStringLiteral("P2");
    putRaw<db::NotesTable>(budget);
    // There are still three meetings, so waiting for the count would return at once. That none is
    // left without a project shows that the changed row was read; "No project" then leaves the
    // menu and Zephyr joins it.
    ASSERT_TRUE(waitUntil([&] { return !screen->controller().anyWithoutProject(); }));
    EXPECT_EQ(menuEntries(screen->projectChip()), (QStringList{"All projects", "--", "Apollo", "Zephyr"}));
}

TEST_F(MeetingsScreenTest, ACustomRangeIsKeptOnlyWhenPicked)
{
    putSpace();
    open();
    waitForMeetings(3);
    // Seven days with today among them, December 8 to 14, hold Kickoff and Budget but not Retro of
    // November 20.
    choose(screen->dateChip(), QStringLiteral("Last 7 days"));
    EXPECT_EQ(subtitle(), QStringLiteral("2 of 3"));

    choose(screen->dateChip(), QStringLiteral("Custom range…"));
    // The picker starts from the days of the preset in force. pickedRange is still empty here, so
    // the answer is a dismissal.
    EXPECT_EQ(askedRange, std::make_tuple(DayRange{QDate(2026, 12, 8), QDate(2026, 12, 14)},
                                          QDate(2021, 1, 1), QDate(2028, 1, 1)));
    EXPECT_EQ(screen->controller().preset(), MeetingDatePreset::last7)
        << "a dismissed picker changes nothing";
    EXPECT_EQ(screen->dateChip()->label(), QStringLiteral("Last 7 days"));

    // First and last day may be the same, and the whole day counts: Retro at 16:00 is found.
    pickedRange = DayRange{QDate(2026, 11, 20), QDate(2026, 11, 20)};
    choose(screen->dateChip(), QStringLiteral("Custom range…"));
    EXPECT_EQ(screen->dateChip()->label(), QStringLiteral("Nov 20 – Nov 20"));
    EXPECT_EQ(subtitle(), QStringLiteral("1 of 3"));

    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    EXPECT_EQ(screen->dateChip()->label(), QStringLiteral("Any date"));
    // The filter is cleared but the range picked before is remembered. The picker is dismissed
    // this time, as only its starting range matters.
    pickedRange.reset();
    choose(screen->dateChip(), QStringLiteral("Custom range…"));
    EXPECT_EQ(std::get<0>(askedRange), (DayRange{QDate(2026, 11, 20), QDate(2026, 11, 20)}))
        << "the picker starts from the range kept in the screen";
}

TEST_F(MeetingsScreenTest, ACardShowsTheMeetingAndOpensIt)
{
    // Put twice under one id: the second put replaces the row with the fuller one, so a single
    // meeting is expected.
    kickoff = putMeeting("Kickoff", at(14, 9), {}, R"(["Dana", "Eli"])");
    kickoff.durationS = 2700;
    kickoff.body = QStringLiteral("Scope agreed\nwith the client.\n\nDetails");
    kickoff.pinned = true;
    putRaw<db::NotesTable>(kickoff);
    open();
    waitForMeetings(1);
    // The group has to be opened first, since a closed one has no cards.
    QTest::mouseClick(screen->groupHeaders().at(0), Qt::LeftButton);
    ASSERT_EQ(screen->cards().size(), 1);
    MeetingCard* card = screen->cards().at(0);
    EXPECT_EQ(card->when()->text(), QStringLiteral("Mon, Dec 14 · 09:00"));
    // 2700 seconds divided by 60.
    EXPECT_EQ(card->duration()->text(), QStringLiteral("45 min"));
    EXPECT_EQ(card->attendees()->text(), QStringLiteral("Dana, Eli"));
    // The text up to the blank line, with its line break turned into a space.
    EXPECT_EQ(card->summary()->text(), QStringLiteral("Scope agreed with the client."));
    EXPECT_TRUE(card->pin()->isVisibleTo(card));
    EXPECT_FALSE(card->projectLabel()->isVisibleTo(card));

    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(panes->current(), (DetailTarget{QStringLiteral("meeting"), kickoff.id}));
}

TEST_F(MeetingsScreenTest, NewMeetingIsStoredAndOpened)
{
    open();
    QTest::mouseClick(screen->newButton(), Qt::LeftButton);
    // The target is set some time after the click, so it is awaited. It carries the new id, with
    // which the row is read back.
    ASSERT_TRUE(waitUntil([&] { return panes->current().has_value(); }));
    const db::Note created = stored(panes->current()->id);
    EXPECT_EQ(panes->current()->kind, QStringLiteral("meeting"));
    EXPECT_EQ(created.kind, QStringLiteral("meeting"));
    EXPECT_EQ(created.title, QStringLiteral("New meeting"));
    // The virtual clock is not advanced in this test, so the times agree exactly.
    EXPECT_EQ(created.meetingAt, shell.clock.now());
    waitForMeetings(1);
    EXPECT_EQ(headerLabels(), QStringList{"No project"}) << "the new meeting's group stays closed";
}

TEST_F(MeetingsScreenTest, TheTabFormHasItsOwnTitleBar)
{
    open(false);
    ASSERT_NE(screen->titleBar(), nullptr);
    EXPECT_EQ(screen->titleBar()->title(), QStringLiteral("Meetings"));
}

} // namespace
} // namespace tavrik::ui
