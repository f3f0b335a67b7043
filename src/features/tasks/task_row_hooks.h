#pragma once

#include "data/db/gen/tables.h"
#include "features/media/play_button_look.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tavrik::ui {

// What a task row opens beyond the list itself: the editor, the action sheets, the media player and the
// targets of Today references. Each defaults to doing nothing until the window wires it.
struct TaskRowHooks {
    // Completes when the editor closes.
    std::function<void(const db::Task& task)> openEditor = [](const db::Task&) {};
    // onSelect is empty when the sheet must not offer to start a selection.
    std::function<void(const db::Task& task, std::function<void()> onSelect)> showTaskActions =
        [](const db::Task&, std::function<void()>) {};
    std::function<void(const db::Task& task, int carryDays)> showCarrySheet = [](const db::Task&, int) {};
    std::function<void(const QString& projectId)> postUpdateForProject = [](const QString&) {};
    std::function<void(const db::Task& task)> openTodayRefTarget = [](const db::Task&) {};
    std::function<void(const QString& mediaId, const std::optional<QString>& url, const QString& title)>
        togglePlay = [](const QString&, const std::optional<QString>&, const QString&) {};
    std::function<PlayButtonLook(const QString& mediaId)> playButton = [](const QString&) {
        return PlayButtonLook{};
    };
    // Registers a call for every change of the player's media or state, and of the media items that
    // playButton was asked about, so that play buttons repaint.
    std::function<void(std::function<void()> repaint)> watchPlayer = [](std::function<void()>) {};
    // Moving the selected tasks to another list or to a project; done runs when the sheet closes.
    std::function<void(const std::vector<db::Task>& tasks, std::function<void()> done)> showBulkMoveSheet =
        [](const std::vector<db::Task>&, std::function<void()> done) { done(); };
    std::function<void(const std::vector<db::Task>& tasks, std::function<void()> done)>
        showMoveToProjectSheet = [](const std::vector<db::Task>&, std::function<void()> done) { done(); };
};

} // namespace tavrik::ui
