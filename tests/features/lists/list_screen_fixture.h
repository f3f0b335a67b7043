/*
 * Opens a real list page inside a shown router window and gives tests ways to act on it and read
 * the result. Rows are written to the test database first, then openList pushes the page and waits
 * for it to load; later checks read the stored row, the toast or the router's path. The router
 * belongs to the fixture, so it outlives the page it shows.
 */
#pragma once

#include "../tasks/task_list_fixture.h"
#include "export_fixture.h"

#include "core/routing/router.h"
#include "features/lists/list_screen.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/toast.h"

#include <QPushButton>
#include <QTest>
#include <QUuid>

namespace tavrik::test {

// A window whose router shows "/" under a pushed list page, so that closing the page can be seen.
class ListScreenFixture : public TaskListFixture {
protected:
    // Returns null when the pushed page is not a list screen. The expectations here do not stop
    // the test, so the caller asserts on the result before using it.
    ui::ListScreen* openList(const QString& listId)
    {
        router = std::make_unique<ui::Router>(
            std::vector<ui::Route>{
                {QStringLiteral("/"), [](const ui::RouteMatch&) -> QWidget* { return new QWidget; }},
                {QStringLiteral("/list/:id"),
                 [this](const ui::RouteMatch& match) -> QWidget* {
                     return new ui::ListScreen(appServices(), log.hooks(),
                                               match.params.value(QStringLiteral("id")), false);
                 }}},
            [](const QString&) { return std::nullopt; }, [](const ui::RouteMatch&) { return new QWidget; });
        router->resize(480, 640);
        router->show();
        router->activateWindow();
        // Focus checks and typed keys need an active window, so this comes before the page is
        // pushed.
        EXPECT_TRUE(QTest::qWaitForWindowActive(router.get()));
        router->push(QStringLiteral("/list/") + listId);
        auto* screen = qobject_cast<ui::ListScreen*>(router->currentPage());
        EXPECT_NE(screen, nullptr);
        if (screen) {
            screen->setSavePathPicker(saveDialog.picker());
            waitUntil([screen] { return screen->showsList(); });
            drainEvents();
        }
        return screen;
    }
    db::TaskList storedList(const QString& id)
    {
        // The result is dereferenced unchecked, so the id must have a row. A deleted list still
        // has one, with deletedAt set.
        return *await(appServices().databaseProvider.read().run(
            [id](sql::Connection& c) { return sql::selectById<db::TaskListsTable>(c, id); }));
    }
    db::TaskList putList(const QString& name, std::optional<QString> role = {}, bool isMain = false)
    {
        // Writes the row directly, which lets a test set a role or the main flag. The returned
        // copy can be changed and put again under the same id.
        db::TaskList list;
        list.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        list.createdAt = list.updatedAt = QDateTime::currentDateTime();
        list.name = name;
        list.color = QStringLiteral("#4f46e5");
        list.isMain = isMain;
        list.sharedRole = std::move(role);
        putRaw<db::TaskListsTable>(list);
        return list;
    }
    QString toastText() const
    {
        ui::Toast* toast = router ? ui::Toast::current(router.get()) : nullptr;
        return toast ? toast->text() : QString();
    }
    // Taps the row of the open bottom sheet whose value is given.
    bool chooseInSheet(const QString& value)
    {
        // Sheets open over the router rather than inside the page, and may appear a little later.
        if (!waitUntil([this] { return ui::BottomSheet::openOver(router.get()) != nullptr; }))
            return false;
        for (auto* row : ui::BottomSheet::openOver(router.get())->findChildren<QPushButton*>()) {
            if (row->property("value").toString() == value) {
                row->click();
                return true;
            }
        }
        return false;
    }
    QString currentPath() const { return router->currentPath(); }

    std::unique_ptr<ui::Router> router;
    SaveDialogStandIn saveDialog;
};

} // namespace tavrik::test
