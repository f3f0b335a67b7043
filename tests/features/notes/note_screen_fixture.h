#pragma once

#include "../tasks/task_list_fixture.h"

#include "core/routing/router.h"
#include "features/notes/note_screen.h"
#include "features/shared/toast.h"

#include <QPushButton>
#include <QTest>

namespace tavrik::test {

// A store with notes written through the repository, and a window whose router shows "/" under a
// pushed note page, so that closing the page can be seen.
class NoteScreenFixture : public TaskListFixture {
protected:
    db::Note makeNote(const QString& title, const QString& body)
    {
        repo::NewNote options;
        options.body = body;
        return await(repository().createNote(title, options));
    }
    db::Note storedNote(const QString& id)
    {
        return *await(appServices().databaseProvider.read().run(
            [id](sql::Connection& c) { return sql::selectById<db::NotesTable>(c, id); }));
    }
    // A change made elsewhere (another window, a pull): written directly, never queued.
    void changeElsewhere(const db::Note& note) { putRaw<db::NotesTable>(note); }
    // Lets the autosave and the "after the next frame" steps run, then the writes they start.
    void advance(std::chrono::milliseconds span)
    {
        shell.timers.advance(span);
        drainEvents();
    }
    // Waits until every write started so far is stored.
    void settle()
    {
        drainEvents();
        await(appServices().databaseProvider.read().run([](sql::Connection&) {}));
        drainEvents();
    }

    ui::NoteScreen* openNote(const QString& noteId)
    {
        router = std::make_unique<ui::Router>(
            std::vector<ui::Route>{
                {QStringLiteral("/"), [](const ui::RouteMatch&) -> QWidget* { return new QWidget; }},
                {QStringLiteral("/note/:id"),
                 [this](const ui::RouteMatch& match) -> QWidget* {
                     auto* screen =
                         new ui::NoteScreen(appServices(), match.params.value(QStringLiteral("id")), false);
                     screen->setLinkOpener([this](const QUrl& url) {
                         opened << url;
                         return true;
                     });
                     return screen;
                 }}},
            [](const QString&) { return std::nullopt; }, [](const ui::RouteMatch&) { return new QWidget; });
        router->resize(520, 700);
        router->show();
        router->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(router.get()));
        router->push(QStringLiteral("/note/") + noteId);
        auto* screen = qobject_cast<ui::NoteScreen*>(router->currentPage());
        EXPECT_NE(screen, nullptr);
        if (screen) {
            waitUntil([screen] { return screen->showsNote(); });
            drainEvents();
        }
        return screen;
    }
    QString toastText() const
    {
        ui::Toast* toast = router ? ui::Toast::current(router.get()) : nullptr;
        return toast ? toast->text() : QString();
    }
    QString currentPath() const { return router->currentPath(); }

    std::unique_ptr<ui::Router> router;
    QList<QUrl> opened;
};

} // namespace tavrik::test
