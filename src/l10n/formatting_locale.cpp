/*
 * Pins one country per interface language, so "ar-EG" also formats as Arabic of the United Arab
 * Emirates.
 */
#include "l10n/formatting_locale.h"

#include "l10n/language.h"

namespace tavrik {

QLocale formattingLocale(const QString& language)
{
    if (languageCodeOf(language) == u"ar")
        return QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace tavrik
