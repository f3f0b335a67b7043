/*
 * Checks how a locale string is cut down to a language code, and how that code is chosen from a
 * stored setting and the device's list. Two rules are set side by side: interfaceLanguage() walks
 * the whole device list, while storedLocale() looks no further than its first entry. Both end in
 * English when nothing fits. The last test covers Arabic dates and times, which keep Western
 * digits.
 */
#include "l10n/gen/app_localizations.h"
#include "l10n/formatting_locale.h"
#include "l10n/language.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

using namespace tavrik;

TEST(Language, LanguageCodeIgnoresCountryScriptAndEncoding)
{
    // Case is folded, and the old codes iw and in become he and id. An empty locale stays empty
    // instead of turning into English.
    const std::pair<const char*, const char*> cases[] = {
        {"en", "en"},          {"en_GB", "en"}, {"en-US", "en"}, {"AR_eg", "ar"},
        {"de_DE.UTF-8", "de"}, {"iw", "he"},    {"in_ID", "id"}, {"", ""},
    };
    for (const auto& [locale, code] : cases)
        EXPECT_EQ(languageCodeOf(QString::fromUtf8(locale)), QString::fromUtf8(code)) << locale;
    EXPECT_TRUE(isSupportedLocale(QStringLiteral("en_GB")));
    EXPECT_TRUE(isSupportedLocale(QStringLiteral("ar-SA")));
    EXPECT_FALSE(isSupportedLocale(QStringLiteral("fr")));
}

TEST(Language, ScreensUseTheChosenLanguageElseTheFirstSupportedDeviceLanguageElseEnglish)
{
    // An empty chosen code means that nothing is stored, so the device list decides in its own
    // order: de is skipped, ar-EG matches, and the later en is not reached.
    struct Case {
        const char* chosen;
        QStringList device;
        const char* expected;
    };
    const Case cases[] = {
        {"en", {"ar-EG"}, "en"},
        {"ar", {"en-US"}, "ar"},
        {"", {"fr-FR", "en-GB", "ar"}, "en"},
        {"", {"de", "ar-EG", "en"}, "ar"},
        {"", {"ar-SA", "en"}, "ar"},
        {"", {"en-GB"}, "en"},
        // Neither English nor Arabic anywhere in the list: English, left to right.
        {"", {"fr"}, "en"},
        {"", {"fr-FR", "de-DE", "zh-Hans-CN"}, "en"},
        {"", {"he-IL"}, "en"},
        {"", {"fa_IR.UTF-8"}, "en"},
        {"", {}, "en"},
        // A stored code without a catalogue does not fall through to the device.
        {"fr", {"ar"}, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(interfaceLanguage(QString::fromUtf8(c.chosen), c.device), QString::fromUtf8(c.expected))
            << c.chosen << " / " << c.device.join(u',').toStdString();
    }
}

TEST(Language, CodeWithoutAScreenUsesTheStoredCodeElseTheDevicesPrimaryLanguageElseEnglish)
{
    EXPECT_EQ(storedLocale(QStringLiteral("ar"), {QStringLiteral("en")}), u"ar");
    EXPECT_EQ(storedLocale(QStringLiteral("en"), {QStringLiteral("ar")}), u"en");
    EXPECT_EQ(storedLocale({}, {QStringLiteral("ar-EG")}), u"ar");
    EXPECT_EQ(storedLocale({}, {QStringLiteral("en-GB"), QStringLiteral("ar")}), u"en");
    // Where the two rules part: the first entry, fr, has no catalogue and the search ends there,
    // though interfaceLanguage() would go on to ar.
    EXPECT_EQ(storedLocale({}, {QStringLiteral("fr"), QStringLiteral("ar")}), u"en");
    EXPECT_EQ(storedLocale({}, {}), u"en");
}

TEST(Language, FrenchOnlyDeviceShowsEnglishScreensTrayAndNotifications)
{
    const QStringList device{QStringLiteral("fr-FR")};
    EXPECT_EQ(interfaceLanguage({}, device), u"en");
    EXPECT_EQ(lookupAppLocalizations(storedLocale({}, device))->localeName(), u"en");
}

TEST(Language, StoredEnglishOnArabicDeviceIsEnglishEverywhere)
{
    const QStringList device{QStringLiteral("ar-EG")};
    EXPECT_EQ(interfaceLanguage(QStringLiteral("en"), device), u"en");
    EXPECT_EQ(storedLocale(QStringLiteral("en"), device), u"en");
}

TEST(FormattingLocale, ArabicNamesWithTheDigitsOfTheMessages)
{
    const QLocale arabic = formattingLocale(QStringLiteral("ar_EG"));
    EXPECT_EQ(arabic.monthName(1), u"يناير");
    EXPECT_EQ(arabic.toString(QDate(2026, 12, 15), QStringLiteral("d MMMM yyyy")), u"15 ديسمبر 2026");
    // Only the start is compared, because the day-period marker after 5:30 differs by locale.
    EXPECT_TRUE(arabic.toString(QTime(17, 30), QLocale::ShortFormat).startsWith(u"5:30"));
    EXPECT_TRUE(formattingLocale(QStringLiteral("en"))
                    .toString(QTime(17, 30), QLocale::ShortFormat)
                    .startsWith(u"5:30"));
}
