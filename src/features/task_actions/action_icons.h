#pragma once

#include <QColor>
#include <QIcon>

namespace tavrik::ui {

// The outline icons of the task sheets.
enum class ActionIcon {
    pencil,
    playCircle,
    stopCircle,
    snooze,
    folderArrow,
    folder,
    checklist,
    palette,
    globe,
    trash,
    calendarOff,
    today,
    eventBusy,
    plus,
    search,
};

QIcon actionIcon(ActionIcon icon, const QColor& color, int size = 22);

} // namespace tavrik::ui
