/*
 * Maps an accent name to its localized label by exact, case-sensitive comparison, so "Violet" or
 * an empty name falls through to the last return and gets indigo's label.
 */
#include "features/appearance/palette_label.h"

#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

QString paletteLabel(const AppLocalizations& l10n, const QString& name)
{
    if (name == u"violet")
        return l10n.paletteViolet();
    if (name == u"emerald")
        return l10n.paletteEmerald();
    if (name == u"amber")
        return l10n.paletteAmber();
    if (name == u"rose")
        return l10n.paletteRose();
    if (name == u"teal")
        return l10n.paletteTeal();
    if (name == u"graphite")
        return l10n.paletteGraphite();
    return l10n.paletteIndigo();
}

} // namespace tavrik::ui
