/*
 * Fills a TaskRowHooks with functions that connect task rows to the dialogs, sheets and media
 * player of one screen. Each function captures the container and a guarded pointer to the screen.
 * Most do nothing once the screen is gone, while the two bulk moves then report back straight
 * away. The play button and player hooks also share a list of repaint callbacks, which is how a
 * change to one media item reaches the rows.
 */
#include "features/task_actions/task_row_hooks_factory.h"

#include "core/app_services.h"
#include "features/media/media_player.h"
#include "features/media/toggle_media.h"
#include "features/project_tasks/post_update_for_project.h"
#include "features/shared/bottom_sheet.h"
#include "features/task_actions/move_sheets.h"
#include "features/task_actions/task_action_sheets.h"
#include "features/task_actions/today_ref_target.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/task_screen/task_side_panel.h"

#include <QPointer>
#include <QSet>

namespace tavrik::ui {

namespace {

// done runs once the sheet has closed, whichever way.
void whenClosed(BottomSheet* sheet, std::function<void()> done)
{
    // Connected to closed and not to a successful move, so a dismissed sheet reports back too. An
    // empty done is allowed here.
    QObject::connect(sheet, &BottomSheet::closed, sheet, [done = std::move(done)] {
        if (done)
            done();
    });
}

} // namespace

TaskRowHooks taskRowHooks(AppServices& appServices, QWidget* context)
{
    AppServices* container = &appServices;
    QPointer<QWidget> screen(context);
    TaskRowHooks hooks;
    hooks.openEditor = [container, screen](const db::Task& task) {
        if (screen)
            showEditTaskDialog(screen, *container, task.id, makeTaskSidePanel);
    };
    hooks.showTaskActions = [container, screen](const db::Task& task, std::function<void()> onSelect) {
        if (screen)
            showTaskActions(screen, *container, task, std::move(onSelect));
    };
    hooks.showCarrySheet = [container, screen](const db::Task& task, int carryDays) {
        if (screen)
            showCarrySheet(screen, *container, task, carryDays);
    };
    hooks.postUpdateForProject = [container, screen](const QString& projectId) {
        if (screen)
            postUpdateForProject(screen, *container, projectId);
    };
    hooks.openTodayRefTarget = [container, screen](const db::Task& task) {
        if (screen)
            openTodayRefTarget(screen, *container, task);
    };
    hooks.togglePlay = [container, screen](const QString& mediaId, const std::optional<QString>& url,
                                           const QString& title) {
        // A recording without an address is not playable yet, so the tap is ignored.
        if (screen && url && !url->isEmpty())
            toggleMedia(*container, screen, mediaId, *url, title);
    };
    // A recording's address comes with its upload: the rows' buttons follow their items as they do the
    // player. Shared by every copy of the hooks, so each item is watched once per screen.
    auto repaints = std::make_shared<std::vector<std::function<void()>>>();
    // Ids already connected. Rows ask for their button again on each repaint, and without this set
    // every such call would add another connection.
    auto watchedItems = std::make_shared<QSet<QString>>();
    // Returns the look of the button and, on the first call for an id, subscribes the screen to
    // that media item. Callbacks registered later are reached as well, because the connection
    // holds the shared list and not a copy.
    hooks.playButton = [container, screen, repaints, watchedItems](const QString& mediaId) {
        auto& item = container->mediaItemProvider(mediaId);
        if (screen && !watchedItems->contains(mediaId)) {
            watchedItems->insert(mediaId);
            QObject::connect(&item, &ProviderNotifier::changed, screen, [repaints] {
                // A change to one item repaints every registered row, not just the one that shows
                // it.
                for (const auto& repaint : *repaints)
                    repaint();
            });
        }
        // Until the item has been read, an empty one is passed on and the look is decided without
        // it.
        const auto& stored = item.value().data;
        return playButtonLook(container->mediaPlayer(), mediaId,
                              stored ? *stored : std::optional<db::MediaItem>());
    };
    hooks.watchPlayer = [container, screen, repaints](std::function<void()> repaint) {
        if (!screen)
            return;
        // The callback joins the list that playButton's connections walk. Entries are not taken
        // out again, so repaint must stay callable for as long as the screen lives.
        repaints->push_back(repaint);
        MediaPlayer* player = &container->mediaPlayer();
        QObject::connect(player, &MediaPlayer::currentIdChanged, screen, repaint);
        QObject::connect(player, &MediaPlayer::stateChanged, screen, [repaint](AudioState) { repaint(); });
    };
    hooks.showBulkMoveSheet = [container, screen](const std::vector<db::Task>& tasks,
                                                  std::function<void()> done) {
        // With no screen there is no sheet to close, so done runs at once and a caller waiting for
        // it is not left hanging.
        if (!screen) {
            done();
            return;
        }
        whenClosed(showBulkMoveSheet(screen, *container, tasks), std::move(done));
    };
    hooks.showMoveToProjectSheet = [container, screen](const std::vector<db::Task>& tasks,
                                                       std::function<void()> done) {
        if (!screen) {
            done();
            return;
        }
        whenClosed(showMoveToProjectSheet(screen, *container, tasks), std::move(done));
    };
    return hooks;
}

} // namespace tavrik::ui
