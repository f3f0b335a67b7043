#pragma once

#include <QColor>
#include <QIcon>

namespace tavrik::ui {

// The transport icons of the media and read-aloud controls, drawn in one colour.
enum class MediaIcon {
    playCircle,
    pauseCircleFilled,
    stopCircle,
    speaker,
    back10,
    forward10,
    play,
    pause,
    close
};

QIcon makeMediaIcon(MediaIcon icon, const QColor& color, int size);
// Drawn for a button in that state: a disabled one shows the colour it is given, not the style's greying.
QIcon makeMediaIcon(MediaIcon icon, const QColor& color, int size, QIcon::Mode mode);

} // namespace tavrik::ui
