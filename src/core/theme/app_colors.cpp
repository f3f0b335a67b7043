/*
 * Holds the one palette shared by the whole process and turns stored values into colours and
 * labels. apply overwrites that palette in place, so a reference obtained from current() shows the
 * new colours afterwards. fromHex depends on it too, for its fallback and its dark check, so its
 * result for the same text can change with the palette.
 */
#include "core/theme/app_colors.h"

#include "l10n/gen/app_localizations.h"

#include <cmath>

namespace tavrik::ui {

namespace {

AppPalette& currentPalette()
{
    static AppPalette palette = AppPalette::lightBase();
    return palette;
}

// Undoes the sRGB transfer curve for a channel from 0 to 1, because the luminance weights apply to
// linear light: 0.5 becomes about 0.214.
double linearised(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

const AppPalette& AppColors::current()
{
    return currentPalette();
}

void AppColors::apply(Brightness brightness, const std::optional<QString>& accentName)
{
    currentPalette() = AppPalette::resolve(brightness, accentName);
}

double AppColors::relativeLuminance(const QColor& color)
{
    return 0.2126 * linearised(color.redF()) + 0.7152 * linearised(color.greenF()) +
           0.0722 * linearised(color.blueF());
}

QColor AppColors::fromHex(const std::optional<QString>& text)
{
    // Seven characters are needed for the range checked below; anything after them is ignored.
    if (!text || text->size() < 7)
        return current().accent;
    bool ok = false;
    const uint rgb = text->mid(1, 6).toUInt(&ok, 16);
    // "+12345" and " 12345" parse as numbers too; only six hexadecimal digits are a colour.
    const bool sixHexDigits = ok && std::all_of(text->begin() + 1, text->begin() + 7, [](QChar c) {
                                  return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
                              });
    if (!sixHexDigits)
        return current().accent;
    const QColor color = QColor::fromRgb(rgb);
    // "#000080" has a luminance of about 0.016, so on a dark palette it is replaced by a neutral.
    if (isDark() && relativeLuminance(color) < 0.05)
        return AppPalette::darkBase().neutral400;
    return color;
}

QString AppColors::projectStatusLabelL10n(const AppLocalizations& l10n, const QString& status)
{
    if (status == u"not_started")
        return l10n.projectStatusNotStarted();
    if (status == u"paused")
        return l10n.projectStatusPaused();
    if (status == u"completed")
        return l10n.projectStatusCompleted();
    // An unknown status also reads as ongoing.
    return l10n.projectStatusOngoing();
}

QString AppColors::priorityLabelL10n(const AppLocalizations& l10n, int priority)
{
    switch (priority) {
    case 3:
        return l10n.priorityHigh();
    case 2:
        return l10n.priorityMedium();
    case 1:
        return l10n.priorityLow();
    default:
        return l10n.priorityNone();
    }
}

} // namespace tavrik::ui
