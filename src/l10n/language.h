#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tavrik {

// Raised by lookupAppLocalizations for a language that has no catalogue.
class UnsupportedLocaleError : public std::invalid_argument {
public:
    explicit UnsupportedLocaleError(const QString& locale);
};

// The language code of a locale name such as "en", "en_GB", "ar-EG" or "de_DE.UTF-8", in lower case,
// with the deprecated codes replaced ("iw" is "he", "in" is "id").
QString languageCodeOf(const QString& locale);

// The languages that have a catalogue, in order of preference: Arabic, English.
const QStringList& supportedLanguages();

// Whether a locale's language has a catalogue; the country or script part does not count.
bool isSupportedLocale(const QString& locale);

// The device's preferred languages, most preferred first.
QStringList deviceLanguages();

// The language of the screens: the chosen language when one is set, else the first of the device's
// languages that has a catalogue, else English.
QString interfaceLanguage(const QString& chosen, const QStringList& preferred = deviceLanguages());

// The language of code without a screen (tray, window titles, notifications): a stored code unchanged,
// else the device's primary language when it has a catalogue, else English. Unlike the screens, an
// unsupported device falls back to English here.
QString storedLocale(const QString& code, const QStringList& preferred = deviceLanguages());

} // namespace tavrik
