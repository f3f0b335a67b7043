#pragma once

#include "screenshot_look.h"
#include "shell_fixture.h"

#include "data/domain/settings_actions.h"
#include "platform/sql/table.h"

#include <gtest/gtest.h>

namespace tavrik::test {

// A window's container over a fresh store with its settings loaded, dressed for screenshots.
class ScreenshotFixture : public ::testing::Test, public ShellFixture {
protected:
    void SetUp() override
    {
        await(domain::loadSettings(appServices->settings, appServices->databaseProvider.read()));
    }

    // The main list, written straight into the store rather than through the write path.
    db::TaskList insertMainList()
    {
        db::TaskList main;
        main.id = QStringLiteral("main-list");
        main.createdAt = main.updatedAt = QDateTime::currentDateTime();
        main.name = QStringLiteral("Main");
        main.color = QStringLiteral("#4f46e5");
        main.isMain = true;
        await(appServices->databaseProvider.read().run(
            [main](sql::Connection& c) { sql::insertOrReplace<db::TaskListsTable>(c, main); }));
        return main;
    }

    ScreenshotLook m_look{*appServices};
};

} // namespace tavrik::test
