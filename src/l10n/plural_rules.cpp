/*
 * Turns a whole number into a plural category by language, then into a form the message has.
 * selectPluralForm tries the exact numbers 0, 1 and 2 first and asks pluralCategory only when none
 * of them settles it. The Arabic rules expect a magnitude, so the sign is dropped before they run.
 */
#include "l10n/plural_rules.h"

#include <cstdlib>

namespace tavrik {

namespace {

PluralCategory arabicCategory(qint64 n)
{
    if (n == 0)
        return PluralCategory::zero;
    if (n == 1)
        return PluralCategory::one;
    if (n == 2)
        return PluralCategory::two;
    // 103 leaves 3 and is few, 111 leaves 11 and is many; 100 to 102 leave 0 to 2 and end at
    // other.
    const qint64 lastTwoDigits = n % 100;
    if (lastTwoDigits >= 3 && lastTwoDigits <= 10)
        return PluralCategory::few;
    if (lastTwoDigits >= 11)
        return PluralCategory::many;
    return PluralCategory::other;
}

} // namespace

PluralCategory pluralCategory(QStringView language, qint64 n)
{
    // CLDR takes the absolute value, so -1 is "one" as 1 is.
    const qint64 magnitude = std::llabs(n);
    if (language == u"ar")
        return arabicCategory(magnitude);
    if (language == u"en")
        return magnitude == 1 ? PluralCategory::one : PluralCategory::other;
    return PluralCategory::other;
}

PluralCategory selectPluralForm(QStringView language, qint64 n, PluralForms available)
{
    if (n == 0 && available.testFlag(PluralCategory::zero))
        return PluralCategory::zero;
    // Compared with its sign: -1 passes by here and finds its form through the category.
    if (n == 1 && available.testFlag(PluralCategory::one))
        return PluralCategory::one;
    if (n == 2 && available.testFlag(PluralCategory::two))
        return PluralCategory::two;
    const PluralCategory category = pluralCategory(language, n);
    if (available.testFlag(category))
        return category;
    if (category == PluralCategory::two && available.testFlag(PluralCategory::few))
        return PluralCategory::few;
    return PluralCategory::other;
}

} // namespace tavrik
