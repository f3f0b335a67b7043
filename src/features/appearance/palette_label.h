#pragma once

#include <QString>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The display name of an accent; any name that is not one of the seven gives indigo's.
QString paletteLabel(const AppLocalizations& l10n, const QString& name);

} // namespace tavrik::ui
