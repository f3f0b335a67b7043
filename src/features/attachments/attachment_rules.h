#pragma once

#include "data/db/gen/tables.h"

#include <QString>

#include <optional>

namespace tavrik::ui {

// The largest file the Attach menu's file entry uploads: 25 MiB. Images have no limit.
inline constexpr qint64 maxAttachedFileBytes = 26'214'400;

bool exceedsAttachmentLimit(qint64 size, bool image);

struct LinkAttachment {
    QString url;
    QString title;
};

// A typed link as stored: "https://" put in front when it names no scheme, titled with its host (the
// text itself when it cannot be read as an address). None for a blank answer.
std::optional<LinkAttachment> linkFromText(const QString& text);

// What a chip shows: the title, or the address when the title is empty.
QString chipLabel(const db::Attachment& attachment);

// Images with a media item open in the viewer; everything else through its address.
bool opensInViewer(const db::Attachment& attachment);

} // namespace tavrik::ui
