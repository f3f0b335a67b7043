/*
 * Puts a planning screen into a real window and gives its tests helpers that store scheduled tasks
 * and archive entries. Rows may be stored before open(), to be there at first load, or after it,
 * to test how the screen follows a change.
 */
#pragma once

#include "../home/home_fixture.h"

#include <QTest>
#include <QVBoxLayout>

namespace tavrik::test {

// A window with one planning screen on the fixture's container, on Monday 14 December 2026 at 10:00.
template <class Screen>
class PlanningFixture : public HomeFixture {
protected:
    // Call it once per test, as it installs the window's layout. The arguments go to the screen's
    // constructor between the hooks and the parent.
    template <class... Args>
    Screen* open(Args&&... args)
    {
        window.resize(700, 900);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new Screen(appServices(), log.hooks(), std::forward<Args>(args)..., &window);
        layout->addWidget(screen);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        drainEvents();
        return screen;
    }
    db::Task makeScheduled(const QString& listId, const QString& title, const QDate& day, bool done = false)
    {
        db::Task t = makeTask(listId, title, done);
        t.scheduledDate = day.startOfDay();
        putRaw<db::TasksTable>(t);
        return t;
    }
    db::ArchiveEntry makeArchived(const QString& title, const QDateTime& date, const QString& listName = {},
                                  const QString& space = QStringLiteral("work"))
    {
        db::ArchiveEntry e;
        e.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        e.createdAt = date;
        e.updatedAt = date;
        e.date = date;
        e.title = title;
        e.listName = listName;
        e.space = space;
        putRaw<db::ArchiveEntriesTable>(e);
        return e;
    }

    // Owns the screen as its parent, and is destroyed before the HomeFixture base.
    QWidget window;
    Screen* screen = nullptr;
};

} // namespace tavrik::test
