#pragma once

#include "scenario_fixture.h"

#include "features/settings/settings_body.h"
#include "features/settings/settings_screen.h"

#include <QListWidget>

namespace tavrik::ui {

// Picks a section from the list of the wide settings page, as the user does.
inline ::testing::AssertionResult chooseSettingsSection(const QString& title)
{
    SettingsBody* body = shownWidget<SettingsScreen>()->body();
    if (!body->isWide())
        return ::testing::AssertionFailure() << "the settings page is not in its two-pane layout";
    QListWidget* list = body->sectionList();
    const auto found = list->findItems(title, Qt::MatchExactly);
    if (found.size() != 1)
        return ::testing::AssertionFailure() << "no section " << title.toStdString();
    return click(list->viewport(), list->visualItemRect(found.front()).center());
}

} // namespace tavrik::ui
