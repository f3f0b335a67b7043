#pragma once

#include <QDateTime>
#include <QString>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The age of a past moment as short text ("3 hours ago", "yesterday"); a moment ahead is "just now".
QString relativeAgo(const AppLocalizations& l10n, const QDateTime& time, const QDateTime& now);

} // namespace tavrik::ui
