#pragma once

#include "features/share_intake/share_payload.h"

#include <QDateTime>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// Local time to the minute, as "2026-12-15 09:05".
QString shareTimeText(const QDateTime& now);

// The title of a task made from shared content, cut to at most 200 UTF-16 code units; `now` as
// shareTimeText gives it.
QString sharedTaskTitle(const SharePayload& payload, const QString& now, const AppLocalizations& l10n);

// The title of a note made from shared content, cut to at most 60 UTF-16 code units.
QString sharedNoteTitle(const SharePayload& payload, const AppLocalizations& l10n);

} // namespace tavrik::ui
