/*
 * Checks the generated English and Arabic texts, from choosing a language by locale name to the
 * exact wording of single messages. Two tests walk the whole sample table and look for missing
 * translations, unfilled placeholders and lost values. The others compare finished sentences,
 * mostly to pin which plural form a count selects in each language. The tests fetch their
 * catalogues through the lookup function, and the last one also changes the process-wide default
 * locale and has to put it back.
 */
#include "l10n/gen/app_localizations.h"
#include "l10n/gen/message_samples.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

std::unique_ptr<AppLocalizations> english()
{
    return lookupAppLocalizations(QStringLiteral("en"));
}
std::unique_ptr<AppLocalizations> arabic()
{
    return lookupAppLocalizations(QStringLiteral("ar"));
}

// The range runs from hamza to yeh, so it covers the basic letters but not Arabic digits, the
// Arabic comma or vowel marks. A text made up only of those counts as having no Arabic.
bool hasArabicLetter(const QString& text)
{
    static const QRegularExpression letter(QStringLiteral("[\\x{0621}-\\x{064A}]"));
    return text.contains(letter);
}

} // namespace

TEST(Lookup, EnglishAndArabicAreFoundByLanguageCode)
{
    // Both separators are accepted and the region is dropped: "en_GB" and "en-US" give "en".
    const std::pair<const char*, const char*> cases[] = {
        {"en", "en"}, {"en_GB", "en"}, {"en-US", "en"}, {"ar", "ar"}, {"ar_EG", "ar"},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(lookupAppLocalizations(QString::fromUtf8(locale))->localeName(),
                  QString::fromUtf8(language));
    EXPECT_EQ(english()->appTitle(), u"Tavrik");
    EXPECT_EQ(arabic()->trayOpen(), u"فتح Tavrik");
}

TEST(Lookup, AnyOtherLanguageIsAnErrorNamingTheLocale)
{
    // "eng" is here because it begins with "en": the language part has to match as a whole, not as
    // a prefix.
    for (const char* locale : {"fr", "de_DE", "", "eng"}) {
        try {
            lookupAppLocalizations(QString::fromUtf8(locale));
            ADD_FAILURE() << "no error for " << locale;
        } catch (const UnsupportedLocaleError& error) {
            const std::string expected =
                std::string("AppLocalizations.delegate failed to load unsupported locale \"") + locale + "\"";
            // rfind with position 0 can match only at the very start, so this is a "starts with"
            // check. The message may go on after the quoted locale.
            EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
        }
    }
}

TEST(Catalogue, EveryMessageHasItsOwnTextInBothLanguagesWithItsValuesInserted)
{
    const auto en = english();
    const auto ar = arabic();
    // Matches a placeholder still standing in the text, such as {count}, which means its value was
    // never put in.
    static const QRegularExpression leftOver(QStringLiteral("\\{[A-Za-z]+\\}"));
    for (const test::MessageSample& sample : test::messageSamples()) {
        SCOPED_TRACE(sample.call.toStdString());
        const QString enText = sample.render(*en);
        const QString arText = sample.render(*ar);
        EXPECT_FALSE(enText.isEmpty());
        // The language choice names Arabic in its own script in the English interface too.
        if (sample.call != u"settingsArabic()") {
            EXPECT_FALSE(hasArabicLetter(enText)) << enText.toStdString();
        }
        // This works both ways. An unflagged sample without Arabic letters fails as untranslated,
        // and a flagged one that does contain them fails too, so the flag has to be removed once a
        // text is translated.
        EXPECT_EQ(hasArabicLetter(arText), !sample.latinInArabic) << arText.toStdString();
        // Flagged texts may be identical in both languages, so only the others have to differ.
        if (!sample.latinInArabic) {
            EXPECT_NE(enText, arText);
        }
        for (const QString& text : {enText, arText}) {
            EXPECT_FALSE(text.contains(leftOver)) << text.toStdString();
            for (const QString& value : sample.insertedValues)
                EXPECT_TRUE(text.contains(value)) << text.toStdString() << " lacks " << value.toStdString();
        }
    }
}

// The latinInArabic flag excuses a sample from the translation check above, so this list limits
// who may carry it. A new flagged message fails here until it is added on purpose.
TEST(Catalogue, OnlyNamesAndTheTextsKeptInEnglishStayLatinInArabic)
{
    // Names, what stays English in the Arabic interface, and texts with no words to translate.
    const QStringList kept{
        "appTitle()",          "settingsMcp()",           "settingsEnglish()",      "voiceEngineEleven()",
        "voiceEngineDevice()", "voiceDefault()",          "voiceDefaultSubtitle()", "voicePreview()",
        "voiceStop()",         "voiceSample()",           "accountLoading()",       "accountEmailHint()",
        "accountPhoneHint()",  "calendarStatusUnknown()", "subTaskProgress(",       "panelActivityWho(",
        "panelActivityWhat(",  "meetingMinutesSuffix()",  "meetingWhenText(",       "meetingsRangeLabel(",
        "attachLinkHint()",    "shareHintExample()",
    };
    for (const test::MessageSample& sample : test::messageSamples()) {
        if (!sample.latinInArabic)
            continue;
        const bool allowed = std::any_of(kept.begin(), kept.end(),
                                         [&](const QString& call) { return sample.call.startsWith(call); });
        EXPECT_TRUE(allowed) << sample.call.toStdString() << " is not translated";
    }
}

TEST(PluralMessages, ArabicFormsFollowTheCountsOfEachCategory)
{
    const auto ar = arabic();
    // Above two, the last two digits decide: 3 to 10 take the few form and 11 to 99 the many form.
    // So 103 reads like 3 and 111 like 11, while 100, 101 and 102 take the general form. One and
    // two have wordings without a digit, which 101 and 102 must not pick up. Zero has no text of
    // its own in this message and also falls to the general form.
    const std::pair<int, const char*> cases[] = {
        {1, "قبل يوم"},       {2, "قبل يومين"},      {3, "قبل 3 أيام"},     {10, "قبل 10 أيام"},
        {11, "قبل 11 يومًا"},  {99, "قبل 99 يومًا"},   {100, "قبل 100 يوم"},  {101, "قبل 101 يوم"},
        {102, "قبل 102 يوم"}, {103, "قبل 103 أيام"}, {111, "قبل 111 يومًا"}, {0, "قبل 0 يوم"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(ar->agoDays(n), QString::fromUtf8(text)) << n;
}

TEST(PluralMessages, EnglishHasOneFormForOneAndAnotherForEveryOtherCount)
{
    const auto en = english();
    EXPECT_EQ(en->agoDays(1), u"1 day ago");
    EXPECT_EQ(en->agoDays(0), u"0 days ago");
    EXPECT_EQ(en->agoDays(2), u"2 days ago");
    // 21 guards against choosing by the last digit: the singular belongs to exactly 1.
    EXPECT_EQ(en->agoDays(21), u"21 days ago");
    EXPECT_EQ(en->homeListsCount(0), u"0 lists");
    EXPECT_EQ(en->voiceSheetAddTasks(1), u"Add 1 task");
}

// A message may have a special text for zero in one language and not in the other. Arabic
// agoMinutes(0) has one, while English prints the digit with its plural. Arabic agoHours(0) shows
// that the choice is made per message, not per language.
TEST(PluralMessages, ZeroFormsAndTheirAbsence)
{
    EXPECT_EQ(arabic()->agoMinutes(0), u"الآن");
    EXPECT_EQ(english()->agoMinutes(0), u"0 minutes ago");
    EXPECT_EQ(arabic()->agoHours(0), u"قبل 0 ساعة");
    EXPECT_EQ(arabic()->homeNotesCount(0), u"لا ملاحظات");
    EXPECT_EQ(arabic()->syncRejected(0, QStringLiteral("x")), u"رفض الخادم 0 تغيير: x");
}

TEST(PluralMessages, ArabicTwoWithoutATwoFormTakesTheFewOrTheOtherForm)
{
    const auto ar = arabic();
    EXPECT_EQ(ar->briefingCarriedOver(2, 4), u"2 مهام مرحّلة (الأقدم: اليوم 4)");
    EXPECT_EQ(ar->briefingCalendarEvents(2), u"2 أحداث في التقويم اليوم");
    EXPECT_EQ(ar->briefingStaleProjects(2, QStringLiteral("A, B")), u"2 مشاريع بدون تحديث أمس: A, B");
    // This message does have a form for two, a dual word with no digit. It lacks a separate one
    // for 11, which therefore keeps the plural noun instead of the singular that agoDays(11) uses.
    EXPECT_EQ(ar->briefingDueToday(2), u"مهمتان مستحقتان اليوم");
    EXPECT_EQ(ar->briefingDueToday(11), u"11 مهام مستحقة اليوم");
}

TEST(PluralMessages, BriefingLines)
{
    const auto en = english();
    const auto ar = arabic();
    EXPECT_EQ(en->briefingDueToday(1), u"1 task due today");
    EXPECT_EQ(en->briefingDueToday(2), u"2 tasks due today");
    EXPECT_EQ(en->briefingCarriedOver(1, 2), u"1 task carried over (day 2)");
    // The second number is a day, not a count, and has no say in the plural form. The first number
    // also decides whether the day is introduced by "oldest".
    EXPECT_EQ(en->briefingCarriedOver(3, 5), u"3 tasks carried over (oldest: day 5)");
    EXPECT_EQ(ar->briefingCarriedOver(1, 2), u"مهمة واحدة مرحّلة (اليوم 2)");
    // With a single project the count is left out and only the name is shown.
    EXPECT_EQ(en->briefingStaleProjects(1, QStringLiteral("Site")), u"No update yesterday: Site");
    EXPECT_EQ(en->briefingStaleProjects(5, QStringLiteral("A, B, C")),
              u"5 projects had no update yesterday: A, B, C");
    EXPECT_EQ(ar->briefingStaleProjects(1, QStringLiteral("Site")), u"بدون تحديث أمس: Site");
}

TEST(PluralMessages, SyncConflictTexts)
{
    const auto en = english();
    const auto ar = arabic();
    EXPECT_EQ(en->syncRejected(1, QStringLiteral("Rejected: stale")),
              u"The server rejected 1 change: Rejected: stale");
    EXPECT_EQ(en->syncRejected(4, QStringLiteral("m")), u"The server rejected 4 changes: m");
    EXPECT_EQ(ar->syncRejected(2, QStringLiteral("m")), u"رفض الخادم تغييرين: m");
    EXPECT_EQ(ar->syncRejected(12, QStringLiteral("m")), u"رفض الخادم 12 تغييرًا: m");
    EXPECT_EQ(en->syncReplaced(3, {}), u"3 edits were replaced by a newer version from another device.");
    // The second argument goes in directly before the full stop and brings its own leading space
    // and brackets. An empty one therefore leaves "device." with no gap.
    EXPECT_EQ(en->syncReplaced(1, QStringLiteral(" (Milk)")),
              u"1 edit was replaced by a newer version from another device (Milk).");
    EXPECT_EQ(ar->syncReplaced(3, QStringLiteral(" (Milk, Eggs)")),
              u"استُبدلت 3 تعديلات بنسخة أحدث من جهاز آخر (Milk, Eggs).");
    EXPECT_EQ(ar->syncReplaced(2, {}), u"استُبدل تعديلان بنسخة أحدث من جهاز آخر.");
}

TEST(PluralMessages, SecondValueFollowsTheCountPartInEveryForm)
{
    // The second value is a finished phrase, so it is inserted as it stands, whichever form the
    // count selects.
    EXPECT_EQ(english()->reviewUpdatesSummary(1, QStringLiteral("2 days ago")),
              u"1 update · last 2 days ago");
    EXPECT_EQ(arabic()->reviewUpdatesSummary(13, QStringLiteral("أمس")), u"13 تحديثًا · آخرها أمس");
}

TEST(Messages, PlaceholdersAreInsertedInBothLanguages)
{
    const auto en = english();
    const auto ar = arabic();
    const QString owner = QStringLiteral("Sara");
    const QString list = QStringLiteral("Groceries");
    EXPECT_EQ(en->reminderSharedBody(owner, list), u"Sara shared “Groceries” with you");
    EXPECT_EQ(ar->reminderSharedBody(owner, list), u"شارك Sara معك “Groceries”");
    EXPECT_EQ(en->syncErrorBanner(en->syncErrorUnknown()), u"Sync error: unknown");
    EXPECT_EQ(ar->syncErrorBanner(QStringLiteral("Network error")), u"خطأ في المزامنة: Network error");
    EXPECT_EQ(ar->appVersion(QStringLiteral("1.4.2")), u"الإصدار 1.4.2");
    // These numbers are passed as text, so they select no plural form.
    EXPECT_EQ(en->calendarSyncResult(QStringLiteral("3"), QStringLiteral("12")),
              u"Calendar: 3 pushed, 12 pulled.");
    EXPECT_EQ(ar->calendarSyncResult(QStringLiteral("3"), QStringLiteral("12")),
              u"التقويم: أُرسل 3، واستُلم 12.");
    EXPECT_EQ(
        en->accountWhatsApp(QStringLiteral("15550100")),
        u"Send a WhatsApp message from this number to +15550100 and it becomes a task on your Today list.");
    // The left-to-right mark keeps the file name's dot beside the name in the right-to-left text.
    EXPECT_TRUE(ar->mcpPerRepositoryExplanation().startsWith(QStringLiteral("أضف ملف \u200E.mcp.json ")));
}

TEST(Messages, NumbersArePlainDigitsWithoutGroupingWhateverTheDefaultLocale)
{
    // A default-constructed QLocale takes on the current default, so it has to be created before
    // setDefault() to be of use for restoring.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // Egyptian Arabic formatting would bring its own digits and group separators. The count still
    // picks its form: 12345 ends in 45, which is in the many range.
    EXPECT_EQ(arabic()->agoDays(12345), u"قبل 12345 يومًا");
    EXPECT_EQ(english()->searchResults(1000000), u"1000000 results");
    // The default locale is shared by the whole process, so later tests would inherit the Egyptian
    // one. The EXPECT checks don't leave the function when they fail, so this line is still
    // reached.
    QLocale::setDefault(previous);
}
