/*
 * Drives the notes features through the real window, with clicks and typed keys, and checks the
 * results in the local database and in the test server's rows. One scenario covers a picture the
 * server does not have; the other follows a single note through editing, ticking, becoming a
 * meeting, an attachment, search, archive and sync. The note's id, read once from its page, ties
 * the steps of the long scenario together, so their order matters: each step builds on what the
 * one before stored. Timed work such as the autosave and the sync comes due when the test moves
 * its timers forward.
 */
#include "scenario_fixture.h"

#include "features/archive/archive_model.h"
#include "features/attachments/attachment_chip.h"
#include "features/attachments/attachments_bar.h"
#include "features/archive/archive_screen.h"
#include "features/archive/archive_view.h"
#include "features/calendar/calendar_day_section.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/day_cell.h"
#include "features/calendar/month_grid.h"
#include "features/meetings/meeting_header.h"
#include "features/notes/note_editor.h"
#include "features/notes/note_menu.h"
#include "features/notes/note_preview.h"
#include "features/notes/note_screen.h"
#include "features/search/search_results_model.h"
#include "features/search/search_results_view.h"
#include "features/search/search_screen.h"
#include "features/shared/section_bar.h"
#include "features/shell/shell_tabs.h"
#include "features/task_editor/names_editor.h"
#include "features/tasks/quick_add.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "platform/sql/connection.h"
#include "platform/sql/table.h"

#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using namespace std::chrono_literals;

// The long scenario searches for "weekly" in small letters, so finding this title also shows that
// the search ignores case.
const QString noteTitle = QStringLiteral("Weekly sync");

// Helpers that several steps share. Those that look for a widget wait for it to be shown, and the
// one that reads a note goes to the database, so a check does not depend on what the page
// displays.
class NotesScenarioTest : public ScenarioFixture {
protected:
    // Waits for the prompt, types into its only needed field and confirms with Return. It comes
    // back once the prompt is gone, so the next click does not land on it. Its assertions end only
    // this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void answerPrompt(const QString& answer)
    {
        const auto isPrompt = [](QWidget* w) { return w->objectName() == u"promptText"; };
        QWidget* prompt = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (prompt = shownWidget<QWidget>(isPrompt)) != nullptr; }));
        auto* field = prompt->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, answer);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<QWidget>(isPrompt); }));
    }

    // Waits for a note page that has its note loaded. An empty id accepts whichever note is shown,
    // for a note just made whose id is not known yet. Returns null when the wait runs out, so
    // callers check the result.
    NoteScreen* shownNote(const QString& id)
    {
        NoteScreen* screen = nullptr;
        test::waitUntil([&] {
            // showsNote() is asked first, so that a page still loading is passed over before its
            // controller's id is compared.
            screen = shownWidget<NoteScreen>([&](NoteScreen* s) {
                return s->showsNote() && (id.isEmpty() || s->controller().noteId() == id);
            });
            return screen != nullptr;
        });
        return screen;
    }

    // Reads the note afresh at each call, which lets a wait poll it. The id must name a stored
    // note, because the result is dereferenced at once.
    db::Note storedNote(const QString& id)
    {
        return *test::await(appServices->databaseProvider.read().run(
            [id](sql::Connection& c) { return sql::selectById<db::NotesTable>(c, id); }));
    }

    // Picks an entry of the note's menu as the user does, from the button's popup.
    ::testing::AssertionResult chooseFromNoteMenu(NoteScreen* screen, const QString& value)
    {
        // The menu exists on screen only after this click, so a failed click is returned as it is,
        // with its own message, instead of a later "did not open".
        auto result = click(screen->menuButton());
        if (!result)
            return result;
        QMenu* menu = nullptr;
        test::waitUntil([&] {
            menu = shownWidget<QMenu>([](QMenu* m) { return m->objectName() == u"noteMenu"; });
            return menu != nullptr;
        });
        if (!menu)
            return ::testing::AssertionFailure() << "the note menu did not open";
        // Entries are matched by the value they carry and not by their label, so the choice does
        // not hang on the wording.
        for (QAction* action : menu->actions())
            if (action->data().toString() == value)
                return click(menu, menu->actionGeometry(action).center());
        return ::testing::AssertionFailure() << "no menu entry " << value.toStdString();
    }
};

TEST_F(NotesScenarioTest, APictureThatCannotBeShownShowsAsItsLinkWithWhy)
{
    const AppLocalizationsEn en;
    startAsMain();
    root->resize(1280, 900);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    ASSERT_TRUE(chooseTab(tabs::lists));
    BarButton* newNote = nullptr;
    // The button is recognised by its accessible name in the English texts, the same source the
    // program's label is compared with.
    ASSERT_TRUE(test::waitUntil([&] {
        return (newNote = shownWidget<BarButton>(
                    [&](BarButton* b) { return b->accessibleName() == en.homeNewTextNote(); }));
    }));
    ASSERT_TRUE(click(newNote));
    ASSERT_NO_FATAL_FAILURE(answerPrompt(noteTitle));
    // The new note's id is not known here, so the page is taken by being the one shown.
    NoteScreen* screen = shownNote(QString());
    ASSERT_NE(screen, nullptr);

    // A picture on the server that is not there.
    ASSERT_TRUE(click(screen->editButton()));
    ASSERT_TRUE(waitWhileTimePasses([&] { return screen->isEditing(); }));
    // The address is on the test server itself but names no file there, so the picture's request
    // is answered with 404 and needs no outside network.
    const QString address = QString::fromStdString(server.origin()) + QStringLiteral("/files/gone/key.png");
    QTest::keyClicks(screen->editor(), QStringLiteral("![whiteboard](%1)").arg(address));
    // Brings the autosave due without a real wait, before Escape leaves the editor.
    timers.advance(600ms);
    QTest::keyClick(screen->editor(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isEditing(); }));

    NotePreview* preview = screen->preview();
    // The picture's alternative text stands in its place, with the reason for status 404 in
    // brackets after it; the address is not part of the text.
    const QString shown = QStringLiteral("whiteboard (%1)").arg(en.noteImageServerError(404));
    // The note holds nothing but the picture, so its block is row 0. The index is fetched on each
    // pass, as the rows can change while the preview is being built.
    ASSERT_TRUE(waitWhileTimePasses([&] {
        const QModelIndex first = preview->blocksModel()->index(0);
        return preview->blockDelegate()->rendered(first).shownText() == shown;
    })) << preview->blockDelegate()->rendered(preview->blocksModel()->index(0)).shownText().toStdString();
}

TEST_F(NotesScenarioTest, ANoteBecomesAMeetingIsFoundPlannedArchivedAndSynced)
{
    const AppLocalizationsEn en;
    startAsMain();
    root->resize(1280, 900);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());

    // A new note from the lists tab's bar, named in the prompt; its page opens.
    ASSERT_TRUE(chooseTab(tabs::lists));
    BarButton* newNote = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (newNote = shownWidget<BarButton>(
                    [&](BarButton* b) { return b->accessibleName() == en.homeNewTextNote(); }));
    }));
    ASSERT_TRUE(click(newNote));
    ASSERT_NO_FATAL_FAILURE(answerPrompt(noteTitle));
    NoteScreen* screen = shownNote(QString());
    ASSERT_NE(screen, nullptr);
    // The later steps use this id to find the note in the database, the search, the archive and
    // the server, even after its page has been left.
    const QString noteId = screen->controller().noteId();
    EXPECT_EQ(storedNote(noteId).title, noteTitle);

    // A checklist and a link typed in the editor, saved by the autosave, then the reading view.
    ASSERT_TRUE(click(screen->editButton()));
    ASSERT_TRUE(waitWhileTimePasses([&] { return screen->isEditing(); }));
    NoteEditor* editor = screen->editor();
    QTest::keyClicks(editor, QStringLiteral("- [ ] milk"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("- [ ] bread"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("https://example.org"));
    // The two Returns after "bread" make the empty line. The stored text must equal this exactly,
    // so the editor may not add a list marker of its own on Return: "- [ ] bread" is typed in
    // full.
    const QString typed = QStringLiteral("- [ ] milk\n- [ ] bread\n\nhttps://example.org");
    // Moves the timers on so that the autosave runs while the editor is still open; the check
    // below comes before Escape, so leaving the editor cannot be what saved the text.
    timers.advance(600ms);
    ASSERT_TRUE(test::waitUntil([&] { return storedNote(noteId).body == typed; }))
        << storedNote(noteId).body.toStdString();
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isEditing(); }));

    // The first painted tick box, clicked in the reading view.
    NotePreview* preview = screen->preview();
    QModelIndex checklist;
    ASSERT_TRUE(waitWhileTimePasses([&] {
        // Looks for the first block row that has tick boxes in its rendered form. Rows that are
        // not text blocks are skipped, and if none has a box yet the wait goes round again.
        for (int row = 0; row < preview->blocksModel()->rowCount(); ++row) {
            const QModelIndex index = preview->blocksModel()->index(row);
            if (index.data(NoteBlocksModel::KindRole).toInt() == int(NoteBlocksModel::RowKind::block) &&
                !preview->blockDelegate()->rendered(index).checkboxes().empty()) {
                checklist = index;
                return true;
            }
        }
        return false;
    }));
    // The front box belongs to "milk", the first item of the checklist. Its rectangle is measured
    // from the row's top left corner.
    const QRectF box = preview->blockDelegate()->rendered(checklist).checkboxes().front().rect;
    // Adding the row's corner turns the box's centre into a point in the viewport: a row at (0,
    // 40) with a box centred on (10, 12) is clicked at (10, 52).
    ASSERT_TRUE(
        click(preview->viewport(), preview->visualRect(checklist).topLeft() + box.center().toPoint()));
    EXPECT_FALSE(screen->isEditing());
    // Only the clicked item may change: "milk" gets its x while "bread" stays open.
    ASSERT_TRUE(waitWhileTimePasses([&] {
        return storedNote(noteId).body.startsWith(u"- [x] milk\n- [ ] bread");
    })) << storedNote(noteId).body.toStdString();

    // A meeting from the note's menu, with an attendee added in its header.
    ASSERT_TRUE(chooseFromNoteMenu(screen, noteMenu::kind));
    ASSERT_TRUE(test::waitUntil([&] { return storedNote(noteId).kind == u"meeting"; }));
    // The page is looked up again after the change of kind, so that the header below comes from
    // the page now shown.
    screen = shownNote(noteId);
    ASSERT_NE(screen, nullptr);
    MeetingHeader* header = screen->meetingHeader();
    ASSERT_TRUE(test::waitUntil([&] { return header->isVisible(); }));
    QLineEdit* attendee = header->attendeesEditor()->input();
    ASSERT_TRUE(click(attendee));
    QTest::keyClicks(attendee, QStringLiteral("Sam Okafor"));
    QTest::keyClick(attendee, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return storedNote(noteId).attendees.contains(u"Sam Okafor"); }))
        << storedNote(noteId).attendees.toStdString();

    // An image attached through the attach menu and the file dialog; its chip shows on the page.
    const QString imagePath = dir.filePath(QStringLiteral("whiteboard.png"));
    // A real picture is drawn and saved, so the dialog is given a valid image file; the format
    // follows from the ".png" in its name.
    QImage whiteboard(64, 48, QImage::Format_RGB32);
    whiteboard.fill(Qt::white);
    ASSERT_TRUE(whiteboard.save(imagePath));
    auto* attachments = screen->findChild<AttachmentsBar*>();
    ASSERT_NE(attachments, nullptr);
    // The menu runs its own event loop until an entry is chosen.
    bool chosen = false;
    QMenu* attachMenu = attachments->attachMenu();
    // Connected before the button is clicked, because that click does not return until the menu
    // closes. Without an entry chosen from inside the menu's loop the test would hang there.
    const auto chooseImages = QObject::connect(attachMenu, &QMenu::aboutToShow, attachMenu, [&] {
        // The zero timer puts the choice off until the menu's own loop runs. In aboutToShow the
        // menu is not on screen yet and could not be clicked.
        QTimer::singleShot(0, attachMenu, [&] {
            for (QAction* action : attachMenu->actions())
                if (action->text() == en.attachImages())
                    chosen = click(attachMenu, attachMenu->actionGeometry(action).center());
        });
    });
    ASSERT_TRUE(click(attachments->attachButton()));
    // The slot refers to local variables of this test, so it is taken off as soon as its one use
    // is over.
    QObject::disconnect(chooseImages);
    ASSERT_TRUE(chosen);
    QFileDialog* files = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (files = shownWidget<QFileDialog>()) != nullptr; }));
    // This is the name field's object name in Qt's own file dialog; a native dialog would have no
    // such child.
    auto* fileName = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(fileName, nullptr);
    // The full path is typed, so it does not matter which folder the dialog opened in.
    QTest::keyClicks(fileName, imagePath);
    QTest::keyClick(fileName, Qt::Key_Return);
    std::optional<db::Attachment> image;
    ASSERT_TRUE(waitWhileTimePasses([&] {
        // A copy of the attachment is kept, since its id and media id are compared with the
        // server's row long after this page has been left.
        for (AttachmentChip* chip : attachments->chips())
            if (chip->isVisible() && chip->attachment().title == u"whiteboard.png")
                image = chip->attachment();
        return image.has_value();
    }));
    EXPECT_EQ(image->kind, u"image");
    EXPECT_EQ(image->noteId, noteId);

    // Found by search and opened from its result.
    router().push(QStringLiteral("/search"));
    SearchScreen* search = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (search = shownWidget<SearchScreen>()) != nullptr; }));
    ASSERT_TRUE(click(search->input()));
    QTest::keyClicks(search->input(), QStringLiteral("weekly"));
    SearchResultsView* results = search->resultsView();
    int found = -1;
    ASSERT_TRUE(waitWhileTimePasses([&] {
        // The row is negative while the note is not among the results. The view must be visible as
        // well, or the click would have nothing to land on.
        found = results->resultsModel().rowOf(SearchResultsModel::RowKind::note, noteId);
        return found >= 0 && results->isVisible();
    }));
    ASSERT_TRUE(
        click(results->viewport(), results->visualRect(results->resultsModel().index(found)).center()));
    ASSERT_NE(screen = shownNote(noteId), nullptr);
    router().go(QStringLiteral("/"));

    // A task for tomorrow (or today, on the month's last day) added under the calendar's selected day.
    ASSERT_TRUE(chooseTab(tabs::calendar));
    CalendarScreen* calendar = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (calendar = shownWidget<CalendarScreen>()) != nullptr; }));
    const QDate today = appServices->clock().now().date();
    // On 12 April this gives the 13th. On 30 April the next day is in May, so today is used and
    // the day stays in the month of the current date.
    const QDate day = today.addDays(1).month() == today.month() ? today.addDays(1) : today;
    DayCell* cell = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (cell = calendar->grid()->cellOf(day)) != nullptr; }));
    ASSERT_TRUE(click(cell));
    // The add button works on the selected day, so the selection has to be in place before the
    // task is typed.
    ASSERT_TRUE(test::waitUntil([&] { return calendar->controller().selected() == day; }));
    CalendarDaySection* daySection = calendar->daySection();
    ASSERT_TRUE(test::waitUntil([&] { return daySection->addButton()->isVisible(); }));
    ASSERT_TRUE(click(daySection->addButton()));
    QLineEdit* quickField = daySection->quickAdd()->field();
    ASSERT_TRUE(test::waitUntil([&] { return quickField->isVisible(); }));
    QTest::keyClicks(quickField, QStringLiteral("Send the minutes"));
    QTest::keyClick(quickField, Qt::Key_Return);
    std::optional<db::Task> minutes;
    ASSERT_TRUE(waitWhileTimePasses([&] {
        for (const db::Task& task : calendar->controller().selectedOpen())
            if (task.title == u"Send the minutes")
                minutes = task;
        // The task being known to the controller is not enough: its row must be laid out too,
        // which a check box with an area shows.
        return minutes && daySection->openList() &&
               !daySection->openList()->rows()->partRect(minutes->id, TaskRowPart::checkBox).isEmpty();
    }));
    ASSERT_TRUE(minutes->scheduledDate.has_value());
    // The date is stored as a moment in time, so it is turned into local time before its day is
    // compared.
    EXPECT_EQ(minutes->scheduledDate->toLocalTime().date(), day);

    // Archived from its menu, found in the archive and restored there.
    router().go(QStringLiteral("/"));
    router().push(QStringLiteral("/note/") + noteId);
    ASSERT_NE(screen = shownNote(noteId), nullptr);
    ASSERT_TRUE(chooseFromNoteMenu(screen, noteMenu::archive));
    ASSERT_TRUE(test::waitUntil([&] { return storedNote(noteId).archived; }));
    router().push(QStringLiteral("/archive"));
    ArchiveScreen* archive = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (archive = shownWidget<ArchiveScreen>()) != nullptr; }));
    ArchiveView* archived = archive->rowsView();
    int archivedRow = -1;
    ASSERT_TRUE(waitWhileTimePasses([&] {
        archivedRow = archived->archiveModel().rowOf(noteId);
        // Waits for the row, the view and the restore button's rectangle together, since the click
        // needs all three.
        return archivedRow >= 0 && archived->isVisible() && !archived->restoreRect(archivedRow).isEmpty();
    }));
    ASSERT_TRUE(click(archived->viewport(), archived->restoreRect(archivedRow).center()));
    ASSERT_TRUE(test::waitUntil([&] { return !storedNote(noteId).archived; }));
    // The restore is checked twice: the stored flag is cleared, and the archive's list lets go of
    // the row.
    ASSERT_TRUE(test::waitUntil([&] { return archived->archiveModel().rowOf(noteId) < 0; }));
    router().go(QStringLiteral("/"));

    // The sync carries every change to the server.
    const auto synced = [&](const char* entity, const QString& id,
                            const std::function<bool(const Json&)>& holds) {
        return [=, this] {
            const auto row = server.row(entity, id.toStdString());
            return row && holds(*row);
        };
    };
    // Brings the regular sync due without a real minute passing.
    timers.advance(60s);
    ASSERT_TRUE(waitWhileTimePasses(synced(
        "note", noteId,
        [](const Json& row) {
            // A field that is absent reads as null and fails its comparison. The body is checked
            // to be a string before it is read as one, because reading null as a string would
            // throw inside the wait.
            return row.value("kind", Json()) == "meeting" && row.value("archived", Json()) == false &&
                   row.value("body", Json()).is_string() &&
                   row.value("body", Json()).get<std::string>().find("- [x] milk") != std::string::npos;
        })))
        << (server.row("note", noteId.toStdString()) ? server.row("note", noteId.toStdString())->dump()
                                                     : "none");
    // The wait above has seen this row, so it can be dereferenced.
    const Json note = *server.row("note", noteId.toStdString());
    // Searching the dumped text finds the name whether the server keeps the attendees as a list or
    // as a string.
    EXPECT_NE(note.value("attendees", Json()).dump().find("Sam Okafor"), std::string::npos) << note.dump();
    EXPECT_NE(note.value("body", std::string()).find("https://example.org"), std::string::npos)
        << note.dump();
    ASSERT_TRUE(waitWhileTimePasses(synced("task", minutes->id, [](const Json& row) {
        return row.value("scheduled_date", Json()).is_string();
    })));
    // The attachment must point to both sides on the server: the note it was added to and the
    // media it shows.
    ASSERT_TRUE(waitWhileTimePasses(synced("attachment", image->id, [&](const Json& row) {
        return row.value("note", Json()) == noteId.toStdString() && row.value("kind", Json()) == "image" &&
               row.value("media", Json()) == image->mediaId.value_or(QString()).toStdString();
    })));
    const Json task = *server.row("task", minutes->id.toStdString());
    EXPECT_EQ(task.value("title", Json()), "Send the minutes");
    // The day is compared in local time. Sent in UTC, midnight on the 13th in a zone three hours
    // ahead would read as 21:00 on the 12th.
    EXPECT_EQ(QDateTime::fromString(QString::fromStdString(task.value("scheduled_date", std::string())),
                                    Qt::ISODate)
                  .toLocalTime()
                  .date(),
              day)
        << task.dump();
}

} // namespace
} // namespace tavrik::ui
