#pragma once

#include "core/theme/app_palette.h"

#include <QColor>
#include <QString>

#include <optional>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The red of error texts and marks, on light and dark palettes alike.
inline const QColor errorRed{0xE5, 0x39, 0x35};
// The brighter red of the sign-in page's and the sync banner's alerts.
inline const QColor alertRed{0xF4, 0x43, 0x36};

// The current palette of the interface and the colour helpers that read it. Replaced by the themed
// frame before the views below it are restyled.
class AppColors {
public:
    static const AppPalette& current();
    static void apply(Brightness brightness, const std::optional<QString>& accentName);

    // A colour stored as "#" and six hexadecimal digits. Near-black colours stay visible on a dark
    // palette; a missing, short or unreadable text gives the accent.
    static QColor fromHex(const std::optional<QString>& text);
    static double relativeLuminance(const QColor& color);

    static bool isDark() { return current().isDark(); }
    static QColor surface() { return current().surface; }
    static QColor accent100() { return current().accent100; }
    static QColor accent700() { return current().accent700; }
    static QColor neutral400() { return current().neutral400; }
    static QColor neutral500() { return current().neutral500; }
    static QColor neutral700() { return current().neutral700; }

    static QString projectStatusLabelL10n(const AppLocalizations& l10n, const QString& status);
    static QString priorityLabelL10n(const AppLocalizations& l10n, int priority);
};

} // namespace tavrik::ui
