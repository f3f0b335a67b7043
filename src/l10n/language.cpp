#include "l10n/language.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace tavrik {

namespace {

QString replaceDeprecatedCode(const QString& code)
{
    static const QHash<QString, QString> replacements{
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replacements.value(code, code);
}

} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const QString& locale)
    : std::invalid_argument(
          QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".")
              .arg(locale)
              .toStdString())
{
}

QString languageCodeOf(const QString& locale)
{
    const qsizetype end = locale.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    return replaceDeprecatedCode(locale.left(end).trimmed().toLower());
}

const QStringList& supportedLanguages()
{
    static const QStringList languages{QStringLiteral("ar"), QStringLiteral("en")};
    return languages;
}

bool isSupportedLocale(const QString& locale)
{
    return supportedLanguages().contains(languageCodeOf(locale));
}

QStringList deviceLanguages()
{
    // The POSIX locale of a bare system names no language; Qt treats it as American English.
    if (QLocale::system().language() == QLocale::C)
        return {QStringLiteral("en-US")};
    return QLocale::system().uiLanguages();
}

QString interfaceLanguage(const QString& chosen, const QStringList& preferred)
{
    // A chosen language replaces the device's list rather than heading it, so an unsupported choice
    // falls through to English, not to the device.
    const QStringList candidates = chosen.isEmpty() ? preferred : QStringList{chosen};
    for (const QString& candidate : candidates) {
        if (isSupportedLocale(candidate))
            return languageCodeOf(candidate);
    }
    // A device that speaks neither language gets the left-to-right English interface, the same
    // language as its tray and notifications.
    return QStringLiteral("en");
}

QString storedLocale(const QString& code, const QStringList& preferred)
{
    if (!code.isEmpty())
        return code;
    if (!preferred.isEmpty() && isSupportedLocale(preferred.first()))
        return languageCodeOf(preferred.first());
    return QStringLiteral("en");
}

} // namespace tavrik
