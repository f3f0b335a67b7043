#pragma once

#include "../tasks/task_list_fixture.h"

#include "features/shared/bottom_sheet.h"
#include "features/shared/sheet_entry.h"
#include "features/shared/toast.h"

#include <QApplication>
#include <QTest>

namespace tavrik::test {

// A shown window to open the sheets over, a main list, and helpers to read and pick sheet entries.
class TaskActionsFixture : public TaskListFixture {
protected:
    TaskActionsFixture()
    {
        window.resize(520, 900);
        window.show();
        mainList = makeList(QStringLiteral("Today"));
        mainList.isMain = true;
        await(repository().updateList(mainList));
    }
    ~TaskActionsFixture() override
    {
        // Sheets and dialogs left open belong to the window; close them before the container goes.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window && top->isVisible())
                top->close();
        drainEvents();
    }

    // The sheet over the window, once shown: a sheet may wait for a list to be read before it opens.
    ui::BottomSheet* openSheet()
    {
        waitUntil([this] {
            ui::BottomSheet* sheet = ui::BottomSheet::openOver(&window);
            return !sheet || sheet->isVisible();
        });
        return ui::BottomSheet::openOver(&window);
    }
    // The titles of the open sheet's entries, top to bottom.
    QStringList entryTitles()
    {
        QStringList titles;
        ui::BottomSheet* sheet = openSheet();
        if (!sheet)
            return titles;
        auto entries = sheet->findChildren<ui::SheetEntry*>();
        std::sort(entries.begin(), entries.end(), [](QWidget* a, QWidget* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        for (ui::SheetEntry* entry : entries)
            if (entry->isVisibleTo(sheet))
                titles << entry->title();
        return titles;
    }
    ui::SheetEntry* entry(const QString& title)
    {
        ui::BottomSheet* sheet = openSheet();
        if (!sheet)
            return nullptr;
        for (ui::SheetEntry* found : sheet->findChildren<ui::SheetEntry*>())
            if (found->title() == title)
                return found;
        return nullptr;
    }
    // Clicks the entry; a test failure when the open sheet has none of that title.
    bool pick(const QString& title)
    {
        ui::SheetEntry* found = entry(title);
        EXPECT_NE(found, nullptr) << title.toStdString();
        if (!found)
            return false;
        QTest::mouseClick(found, Qt::LeftButton);
        drainEvents();
        return true;
    }
    QString toastText()
    {
        ui::Toast* toast = ui::Toast::current(&window);
        return toast ? toast->text() : QString();
    }
    db::Task withDate(db::Task task)
    {
        task.scheduledDate = QDateTime(appServices().clock().now().date(), QTime(0, 0));
        await(repository().updateTask(task));
        return storedTask(task.id);
    }

    QWidget window;
    db::TaskList mainList;
};

} // namespace tavrik::test
