// Renders the note, meeting, calendar, review, search and archive pages to /tmp/shots for a look by
// eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*NotesScreenshots*'
#include "../shell/screenshot_fixture.h"

#include "features/archive/archive_screen.h"
#include "features/calendar/calendar_screen.h"
#include "features/meetings/meetings_screen.h"
#include "features/notes/note_screen.h"
#include "features/review/review_screen.h"
#include "features/search/search_screen.h"

#include <QLineEdit>
#include <QTest>

namespace tavrik::ui {
namespace {

// Pages are handed over for one picture each and must not be used after shoot() returns.
class NotesScreenshotsTest : public test::ScreenshotFixture {
protected:
    // Takes the page, shows it at the size, saves it and deletes it.
    void shoot(QWidget* page, const QString& name, QSize size = {560, 640})
    {
        // Sized before it is shown, so the page is first laid out at the size of the picture.
        page->resize(size);
        page->show();
        m_look.save(page, name, 400);
        delete page;
    }
};

// Makes no checks of its own; the result is the pictures. The data is written once and shared by
// all looks, so the pages differ only in their appearance.
TEST_F(NotesScreenshotsTest, DISABLED_NotesAndPlanningPages)
{
    repo::Repository& repository = appServices->repositoryProvider.read();
    const db::TaskList main = insertMainList();
    repo::NewTask today;
    // An invalid time with a valid date is taken by Qt as midnight, so the task falls on today
    // whenever this is run.
    today.scheduledDate = QDateTime(QDate::currentDate(), QTime());
    test::await(repository.createTask(main.id, QStringLiteral("Budget review with Sam"), today));
    // Created and then toggled, so the pages have a task in its other state beside the open one.
    test::await(repository.toggleTask(
        test::await(repository.createTask(main.id, QStringLiteral("Send the minutes"), today))));

    repo::NewNote plain;
    // Puts many kinds of block on one page: bold text, both checkbox states, a table, a bare link,
    // struck text and a right-to-left line.
    plain.body =
        QStringLiteral("Plans for the **week**.\n\n- [x] milk\n- [ ] bread\n\n| Day | Task |\n|---|---|\n"
                       "| Mon | Budget |\n\nSee https://example.org and ~~old notes~~.\n\n"
                       "ملاحظة باللغة العربية في سطر خاص");
    const db::Note note = test::await(repository.createNote(QStringLiteral("Weekly plan"), plain));
    repo::NewNote meeting;
    meeting.kind = QStringLiteral("meeting");
    meeting.body = QStringLiteral("Agenda:\n- budget\n- hiring");
    db::Note standup = test::await(repository.createNote(QStringLiteral("Budget stand-up"), meeting));
    // Attendees are held as the text of a JSON array, hence the escaped quotes.
    standup.attendees = QStringLiteral("[\"Sam\",\"Rania\"]");
    standup.durationS = 1800;
    test::await(repository.updateNote(standup));
    db::Note old = test::await(repository.createNote(QStringLiteral("Old budget ideas")));
    // Gives the archive page something to list.
    old.archived = true;
    test::await(repository.updateNote(old));

    // Runs once per look. The pages are built inside, as shoot() deletes each one after its
    // picture.
    m_look.eachLook([&] {
        shoot(new NoteScreen(*appServices, note.id, false), QStringLiteral("note"));
        shoot(new NoteScreen(*appServices, standup.id, false), QStringLiteral("meeting_note"));
        shoot(new MeetingsScreen(*appServices, false), QStringLiteral("meetings"));
        shoot(new CalendarScreen(*appServices, {}, true), QStringLiteral("calendar"), {560, 900});
        shoot(new ReviewScreen(*appServices, {}), QStringLiteral("review"), {560, 900});
        auto* search = new SearchScreen(*appServices, {});
        // Shown before the keys are sent, so the field is on screen when it takes them. Without a
        // line edit the typing is skipped and the page is still saved.
        search->show();
        if (auto* field = search->findChild<QLineEdit*>())
            QTest::keyClicks(field, QStringLiteral("budget"));
        shoot(search, QStringLiteral("search"));
        shoot(new ArchiveScreen(*appServices), QStringLiteral("archive"));
    });
}

} // namespace
} // namespace tavrik::ui
