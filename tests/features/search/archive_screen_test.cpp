/*
 * Runs the archive page inside a router over a store filled by hand, and checks what it lists, how
 * wide it is and what clicks and keys do. Rows reach the page through the store, before or after
 * it opens, so most tests wait for the controller's row count and then compare the view's model as
 * short strings. openScreen has to run before shown or anything else that uses m_screen or m_nav,
 * as it sets both. Clicks are aimed at places the view reports itself, and their effect is read
 * from the rows, the router's path or the tables.
 */
#include "search_fixture.h"

#include "core/theme/app_colors.h"
#include "features/archive/archive_controller.h"
#include "features/archive/archive_model.h"
#include "features/archive/archive_screen.h"
#include "features/archive/archive_view.h"
#include "features/shared/empty_state.h"
#include "features/shared/page_width.h"

#include <QLabel>
#include <QTest>

namespace tavrik::test {
namespace {

using Kind = ui::ArchiveRow::Kind;

class ArchiveScreenTest : public SearchFixture {
protected:
    // The router calls the lambda to make its first page, and m_screen is set there. The
    // dereference on return therefore relies on that page being built before router() comes back.
    ui::ArchiveScreen& openScreen()
    {
        m_nav = &router([this] {
            m_screen = new ui::ArchiveScreen(appServices());
            return m_screen;
        });
        return *m_screen;
    }
    // Tells an archive that is empty from one still being read. Both have no rows, so a row count
    // cannot do it; all three sources must have finished.
    bool loaded()
    {
        return !appServices().archiveProvider.value().loading &&
               !appServices().archivedListsProvider.value().loading &&
               !appServices().archivedNotesProvider.value().loading;
    }
    // Each row as its kind and text: "# heading", "L name", "N title", "D date", "- entry".
    QStringList shown() const
    {
        // Reads the view's own model rather than the controller, so the strings follow the order
        // on display. Each kind reads only the field that belongs to it, and a new kind needs its
        // own case here.
        const auto& model = m_screen->rowsView()->archiveModel();
        QStringList rows;
        for (int i = 0; i < model.rowCount(); ++i) {
            const ui::ArchiveRow* row = model.rowAt(i);
            switch (row->kind) {
            case Kind::heading:
                rows << "# " + row->heading;
                break;
            case Kind::list:
                rows << "L " + row->list->name;
                break;
            case Kind::note:
                rows << "N " + row->note->title;
                break;
            case Kind::day:
                rows << "D " + row->day.toString(Qt::ISODate);
                break;
            case Kind::entry:
                rows << "- " + row->entry->title;
                break;
            }
        }
        return rows;
    }
    // Writes a finished entry whose creation time is separate from its day: createdMinute 2 gives
    // 08:02 on 10 December whatever `day` is. That lets a test set the order within one day.
    db::ArchiveEntry entry(const QString& title, const QDate& day, int createdMinute,
                           const QString& space = QStringLiteral("work"))
    {
        db::ArchiveEntry entry;
        entry.id = newId();
        entry.createdAt = entry.updatedAt = QDateTime(QDate(2026, 12, 10), QTime(8, createdMinute));
        entry.date = QDateTime(day, QTime(0, 0));
        entry.title = title;
        entry.space = space;
        putRaw<db::ArchiveEntriesTable>(entry);
        return entry;
    }
    // Stores the list twice under one id: list() writes it as live, then the archived copy
    // replaces that row.
    db::TaskList archivedList(const QString& name, const QString& space = QStringLiteral("work"))
    {
        db::TaskList made = list(name, false, space);
        made.archived = true;
        putRaw<db::TaskListsTable>(made);
        return made;
    }

    // Reads the row from the table, past the page and its providers, and gives an empty optional
    // when no row has this id.
    template <class Table>
    std::optional<typename Table::Record> stored(const QString& id)
    {
        return await(appServices().databaseProvider.read().run(
            [id](sql::Connection& c) { return sql::selectById<Table>(c, id); }));
    }

    // Neither pointer owns anything: the router lives in the base fixture's m_router, and the page
    // is made for that router.
    ui::ArchiveScreen* m_screen = nullptr;
    ui::Router* m_nav = nullptr;
};

TEST_F(ArchiveScreenTest, EmptyArchiveShowsItsMessage)
{
    ui::ArchiveScreen& screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    drainEvents();
    EXPECT_EQ(screen.title()->text(), QStringLiteral("Archive"));
    EXPECT_TRUE(screen.emptyState()->isVisible());
    EXPECT_TRUE(
        screen.emptyState()->messageLabel()->text().startsWith(QStringLiteral("Nothing archived yet.")));
}

TEST_F(ArchiveScreenTest, DayCardsOnlyWithoutArchivedListsOrNotesLatestDayFirst)
{
    entry(QStringLiteral("first on the 3rd"), QDate(2026, 3, 3), 1);
    entry(QStringLiteral("second on the 3rd"), QDate(2026, 3, 3), 2);
    entry(QStringLiteral("on the 5th"), QDate(2026, 3, 5), 3);
    entry(QStringLiteral("other space"), QDate(2026, 3, 5), 4, QStringLiteral("personal"));
    openScreen();
    // Five rows are two days and three entries; the entry of the personal space is left out. Days
    // run from the latest back, while the two entries of the 3rd stand as 08:01, then 08:02.
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().rows().size() == 5; }));
    EXPECT_EQ(shown(), (QStringList{"D 2026-03-05", "- on the 5th", "D 2026-03-03", "- first on the 3rd",
                                    "- second on the 3rd"}));
    EXPECT_TRUE(m_screen->controller().rows().back().closesCard);
}

TEST_F(ArchiveScreenTest, ArchivedPartHasItsHeadingsAndNoCompletedHeadingWithoutEntries)
{
    note(QStringLiteral("Old note"), QStringLiteral("line one\nline two"), at(3),
         [](db::Note& n) { n.archived = true; });
    note(QStringLiteral("Live note"), {}, at(4));
    note(QStringLiteral("Other space"), {}, at(4), [](db::Note& n) {
        n.archived = true;
        n.space = QStringLiteral("personal");
    });
    openScreen();
    // Two rows are one heading and one note: the live note and the one from the other space are
    // left out. No heading for completed tasks appears while there are no entries.
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().rows().size() == 2; }));
    EXPECT_EQ(shown(), (QStringList{"# Archived notes", "N Old note"}));

    // These rows arrive while the page is open, so the test also shows that it follows the store.
    // The count goes from 2 to 7: a heading and a list, then the completed heading, a day and an
    // entry.
    archivedList(QStringLiteral("Old list"));
    archivedList(QStringLiteral("Personal list"), QStringLiteral("personal"));
    entry(QStringLiteral("done thing"), QDate(2026, 3, 3), 1);
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().rows().size() == 7; }));
    EXPECT_EQ(shown(), (QStringList{"# Archived lists", "L Old list", "# Archived notes", "N Old note",
                                    "# Completed tasks", "D 2026-03-03", "- done thing"}));
}

TEST_F(ArchiveScreenTest, CardsKeepThePageBodyWidthCentredOnTheBackground)
{
    const auto oldList = archivedList(QStringLiteral("Old list"));
    openScreen();
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().rows().size() == 2; }));
    ui::ArchiveView* view = m_screen->rowsView();
    m_nav->resize(1400, 720);
    drainEvents();
    const QRect body = view->viewport()->geometry();
    EXPECT_EQ(body.width(), ui::pageBodyMaxWidth);
    // One pixel of difference is allowed because an odd remainder cannot be halved evenly between
    // the two sides.
    EXPECT_LE(std::abs(body.center().x() - view->rect().center().x()), 1);
    const QRect restore = view->restoreRect(view->archiveModel().rowOf(oldList.id));
    EXPECT_LT(restore.right(), ui::pageBodyMaxWidth) << "Restore stays near the list's name";
    // With the body centred in the wide window, x = 8 lies in the margin left of the cards, where
    // only the background should be painted.
    EXPECT_EQ(view->grab().toImage().pixelColor(8, view->height() / 2), ui::AppColors::current().background);

    m_nav->resize(480, 720);
    drainEvents();
    EXPECT_EQ(view->viewport()->width(), view->width()) << "a narrow window gives the cards its width";
}

TEST_F(ArchiveScreenTest, RestoreButtonsPutListsAndNotesBackThroughTheStore)
{
    const auto oldList = archivedList(QStringLiteral("Old list"));
    const auto oldNote = note(QStringLiteral("Old note"), {}, at(3), [](db::Note& n) { n.archived = true; });
    openScreen();
    // Four rows are two headings with one item each. When an item goes its heading goes too, which
    // is why the count next drops to 2 and then to none.
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().rows().size() == 4; }));
    ui::ArchiveView* view = m_screen->rowsView();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->restoreRect(view->archiveModel().rowOf(oldList.id)).center());
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().rows().size() == 2; }));
    EXPECT_EQ(shown(), (QStringList{"# Archived notes", "N Old note"}));

    // The row is looked up again because restoring the list moved the note from row 3 to row 1; a
    // position kept from before the first click would be stale.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->restoreRect(view->archiveModel().rowOf(oldNote.id)).center());
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().isEmpty(); }));
    EXPECT_TRUE(m_screen->emptyState()->isVisible());

    // Looks at the stored rows as well, since a page that merely hid its cards would pass the
    // checks above.
    const auto storedList = stored<db::TaskListsTable>(oldList.id);
    ASSERT_TRUE(storedList);
    EXPECT_FALSE(storedList->archived);
    const auto storedNote = stored<db::NotesTable>(oldNote.id);
    ASSERT_TRUE(storedNote);
    EXPECT_FALSE(storedNote->archived);
    // Each restore is queued for the server.
    const auto pending = await(appServices().databaseProvider.read().run(
        [](sql::Connection& c) { return sql::select<db::PendingMutationsTable>(c); }));
    // Rows written by the fixture queue nothing, so exactly two changes are expected, in the order
    // of the clicks.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].entity, QStringLiteral("tasklist"));
    EXPECT_EQ(pending[1].entity, QStringLiteral("note"));
}

TEST_F(ArchiveScreenTest, ClickingACardOpensItsPageAndEntriesOpenNothing)
{
    const auto oldList = archivedList(QStringLiteral("Old list"));
    const auto oldNote = note(QStringLiteral("Old note"), {}, at(3), [](db::Note& n) { n.archived = true; });
    entry(QStringLiteral("done thing"), QDate(2026, 3, 3), 1);
    openScreen();
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().rows().size() == 7; }));
    ui::ArchiveView* view = m_screen->rowsView();
    const auto& model = view->archiveModel();

    // The single entry is the last of the seven rows, so the last index finds it. The path has to
    // stay at the archive page after the click.
    const QPoint entryPoint = view->visualRect(model.index(model.rowCount() - 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entryPoint);
    EXPECT_EQ(m_nav->currentPath(), QStringLiteral("/"));

    // Aims at a point near the card's left edge rather than at restoreRect, where a click would
    // restore the list instead of opening it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(model.index(model.rowOf(oldList.id))).topLeft() + QPoint(40, 20));
    EXPECT_EQ(m_nav->currentPath(), "/list/" + oldList.id);
    // Goes back to the archive page before the note is tried, so that the last path check starts
    // from there.
    m_nav->pop();

    // The note is opened from the keyboard: the view takes the focus and the current row, and
    // Return has to lead to the same kind of page as a click.
    view->setFocus();
    view->setCurrentIndex(model.index(model.rowOf(oldNote.id)));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(m_nav->currentPath(), "/note/" + oldNote.id);
}

} // namespace
} // namespace tavrik::test
