#pragma once

#include <QColor>
#include <QIcon>

namespace tavrik::ui {

enum class AttachmentIcon { image, link, paperClip, globe, openInNew };

QIcon makeAttachmentIcon(AttachmentIcon icon, const QColor& color, int size = 16);
// The icon of an attachment's kind: an image, a link, or a paper clip for anything else.
AttachmentIcon attachmentKindIcon(const QString& kind);

} // namespace tavrik::ui
