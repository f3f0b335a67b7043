#pragma once

#include <QFlags>
#include <QStringView>

namespace tavrik {

// The CLDR plural categories; a plural message has a form for "other" and for any of the rest.
enum class PluralCategory {
    zero = 0x01,
    one = 0x02,
    two = 0x04,
    few = 0x08,
    many = 0x10,
    other = 0x20,
};
Q_DECLARE_FLAGS(PluralForms, PluralCategory)
Q_DECLARE_OPERATORS_FOR_FLAGS(PluralForms)

// The CLDR category of a whole number: English knows one and other; Arabic zero, one, two, few
// (n % 100 in 3..10), many (n % 100 in 11..99) and other. Any other language gets other.
PluralCategory pluralCategory(QStringView language, qint64 n);

// Which of a message's forms to show for n. Exact 0, 1 and 2 take the zero, one and two forms when the
// message has them; otherwise the category decides, falling back from two to few and from anything to
// other, which every plural message has.
PluralCategory selectPluralForm(QStringView language, qint64 n, PluralForms available);

} // namespace tavrik
