#pragma once

#include <QPixmap>

namespace tavrik::ui {

// The icons of the share screen, drawn in one colour.
enum class ShareIcon { microphone, picture, camera, document, calendar, plus, note };

QPixmap shareIconPixmap(ShareIcon icon, const QColor& color, int size, qreal devicePixelRatio);

// The icon of a shared file by its kind: a microphone, a picture, a camera, or a document.
ShareIcon shareFileIcon(const QString& kind);

} // namespace tavrik::ui
