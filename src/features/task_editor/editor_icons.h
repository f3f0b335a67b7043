#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tavrik::ui {

// The task editor's own line icons, drawn like the shared ones.
enum class EditorIcon {
    flag,
    flagFilled,
    box,
    boxTicked,
    checkCircle,
    checklist,
    clock,
    openInFull,
};

QPixmap editorPixmap(EditorIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon editorIcon(EditorIcon icon, const QColor& color, int size = 18);

} // namespace tavrik::ui
