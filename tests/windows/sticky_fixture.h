#pragma once

#include "sticky_overrides.h"

#include "windows/sticky_window.h"
#include "windows/sticky_window_manager.h"

#include <gtest/gtest.h>

namespace tavrik::test {

// The main window's container over a fresh store, and the sticky windows it opens, each over a
// container of its own on the same store file, server, secure storage, clock and timers.
class StickyFixture : public ::testing::Test, public ShellFixture {
protected:
    StickyFixture()
        : ShellFixture({.virtualClock = true})
    {
    }
    ~StickyFixture() override
    {
        manager.reset();
        drainEvents();
    }

    std::unique_ptr<Providers> stickyContainer()
    {
        return std::make_unique<Providers>(stickyOverrides(*this));
    }

    // A manager as main makes one; none open until a test opens them.
    void makeManager()
    {
        manager = std::make_unique<windows::StickyWindowManager>(
            [this]() -> db::AppDatabase& { return appServices->databaseProvider.read(); },
            [this] { return stickyContainer(); });
    }

    // Opens the sticky note and waits until it is shown.
    windows::StickyWindow* open(const QString& kind, const std::optional<QString>& id = {})
    {
        if (!manager)
            makeManager();
        await(manager->openSticky(kind, id));
        windows::StickyWindow* window = manager->find(windows::StickyArgs{kind, id}.key());
        if (window && !waitUntil([&] { return window->isOpened(); }))
            return nullptr;
        return window;
    }

    repo::Repository& repository() { return appServices->repositoryProvider.read(); }
    std::optional<QString> stored(const QString& key)
    {
        return await(appServices->databaseProvider.read().getValue(key));
    }
    QStringList openStickies() { return await(appServices->databaseProvider.read().openStickies()); }

    db::TaskList makeMainList()
    {
        db::TaskList main = await(repository().createList(QStringLiteral("Today")));
        main.isMain = true;
        await(repository().updateList(main));
        return main;
    }

    std::unique_ptr<windows::StickyWindowManager> manager;
};

} // namespace tavrik::test
