/*
 * Decides, without any widgets, what may be attached, how a typed link is stored, and how an
 * attachment is labelled and opened.
 */
#include "features/attachments/attachment_rules.h"

#include <QUrl>

namespace tavrik::ui {

bool exceedsAttachmentLimit(qint64 size, bool image)
{
    // A file of exactly 26,214,400 bytes still passes; one byte more does not.
    return !image && size > maxAttachedFileBytes;
}

std::optional<LinkAttachment> linkFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString url =
        trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("https://") + trimmed;
    const QUrl parsed(url, QUrl::StrictMode);
    return LinkAttachment{url, parsed.isValid() ? parsed.host() : url};
}

QString chipLabel(const db::Attachment& attachment)
{
    return attachment.title.isEmpty() ? attachment.url : attachment.title;
}

bool opensInViewer(const db::Attachment& attachment)
{
    // A true answer promises a non-empty mediaId, which AttachmentsBar::open relies on when it
    // dereferences it.
    return attachment.kind == QStringLiteral("image") && attachment.mediaId && !attachment.mediaId->isEmpty();
}

} // namespace tavrik::ui
