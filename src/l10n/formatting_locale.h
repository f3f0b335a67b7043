#pragma once

#include <QLocale>
#include <QString>

namespace tavrik {

// The locale that writes dates, times and numbers in an interface language: its month and day names,
// and in both languages the digits 0 to 9, as the messages write them (plain Arabic would use the
// Arabic-Indic digits).
QLocale formattingLocale(const QString& language);

} // namespace tavrik
