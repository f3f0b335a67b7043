/*
 * Checks what a user is told about syncing, first as pure functions and then through live widgets.
 * The content functions turn a set of facts and a language into text, colour and button, so
 * wording, plural forms and precedence are tested without a service. The widget tests build a real
 * sync service over a temporary store, a scripted endpoint and a fake clock, run a sync, and read
 * the banner and label that follow its state. Timed changes in the banner need the clock advanced
 * and events drained before they can be seen.
 */
#include "features/sync/sync_banner.h"
#include "features/sync/sync_banner_content.h"
#include "features/sync/sync_label.h"

#include "../../data/sync/fake_sync_endpoint.h"
#include "async.h"
#include "core/l10n/localization.h"
#include "core/theme/themed_app.h"
#include "data/media/pending_upload.h"
#include "data/sync/sync_service.h"
#include "fake_timers.h"
#include "platform/http/http_error.h"
#include "platform/sql/value.h"
#include "temp_store.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

#include <sqlite3.h>

namespace tavrik::ui {
namespace {

using sync::SyncConflict;
using sync::SyncState;

// The neutral colour handed to the banner content. Server errors are expected in their own red
// even though this is passed in.
const QColor grey("#7B8194");

// Shortcut for the tests that compare just the words. No content at all comes back as an empty
// string, so isEmpty() on the result stands for "no banner". Facts that are not passed here, such
// as the sign-in and the queued recordings, keep their defaults.
QString bannerText(std::optional<SyncState> state, const std::vector<SyncConflict>& conflicts,
                   const QString& language, std::optional<QString> lastError = std::nullopt,
                   int setAsideRows = 0)
{
    const auto l10n = lookupAppLocalizations(language);
    const auto content = syncBannerContent(
        {.state = state, .conflicts = conflicts, .setAsideRows = setAsideRows, .lastError = lastError}, *l10n,
        grey);
    return content ? content->text : QString();
}

TEST(SyncBannerContent, ConflictTextsInEnglish)
{
    // The flag marks a change the server refused, and the text is then its reason. With the flag
    // false the text names the edit that was replaced.
    const SyncConflict rejected{QStringLiteral("list is read-only"), true};
    EXPECT_EQ(bannerText(SyncState::synced, {rejected}, QStringLiteral("en")),
              u"The server rejected 1 change: list is read-only");
    EXPECT_EQ(bannerText(SyncState::synced, {rejected, rejected}, QStringLiteral("en")),
              u"The server rejected 2 changes: list is read-only");

    // The number counts every conflict, but at most three names are listed and empty ones are
    // skipped: {A, empty} gives "2 edits" with (A), and four named edits give "4 edits" with (A,
    // B, C). With no names left the brackets disappear as well.
    const SyncConflict a{QStringLiteral("A"), false}, b{QStringLiteral("B"), false},
        c{QStringLiteral("C"), false}, d{QStringLiteral("D"), false}, empty{QString(), false};
    EXPECT_EQ(bannerText(SyncState::synced, {a, empty}, QStringLiteral("en")),
              u"2 edits were replaced by a newer version from another device (A).");
    EXPECT_EQ(bannerText(SyncState::synced, {a, b, c, d}, QStringLiteral("en")),
              u"4 edits were replaced by a newer version from another device (A, B, C).");
    EXPECT_EQ(bannerText(SyncState::synced, {empty, empty, empty}, QStringLiteral("en")),
              u"3 edits were replaced by a newer version from another device.");
    EXPECT_EQ(
        bannerText(SyncState::synced, {rejected, a}, QStringLiteral("en")),
        u"2 edits were replaced by a newer version from another device (rejected: list is read-only, A).")
        << "a mix counts all as replaced, and says which were refused";
}

// Arabic has separate forms for one, two, few (such as 3), many (such as 11) and other (such as
// 100). The counts are picked to reach these forms, so a missing or swapped translation shows up
// as a wrong sentence.
TEST(SyncBannerContent, ConflictTextsInArabicByPluralCategory)
{
    const SyncConflict r{QStringLiteral("m"), true};
    const SyncConflict p{QString(), false};
    EXPECT_EQ(bannerText(SyncState::synced, {r}, QStringLiteral("ar")), u"رفض الخادم تغييرًا واحدًا: m");
    EXPECT_EQ(bannerText(SyncState::synced, {r, r}, QStringLiteral("ar")), u"رفض الخادم تغييرين: m");
    EXPECT_EQ(bannerText(SyncState::synced, std::vector<SyncConflict>(3, r), QStringLiteral("ar")),
              u"رفض الخادم 3 تغييرات: m");
    EXPECT_EQ(bannerText(SyncState::synced, std::vector<SyncConflict>(11, r), QStringLiteral("ar")),
              u"رفض الخادم 11 تغييرًا: m");
    EXPECT_EQ(bannerText(SyncState::synced, std::vector<SyncConflict>(100, r), QStringLiteral("ar")),
              u"رفض الخادم 100 تغيير: m");
    EXPECT_EQ(bannerText(SyncState::synced, {p}, QStringLiteral("ar")),
              u"استُبدل تعديل واحد بنسخة أحدث من جهاز آخر.");
    EXPECT_EQ(bannerText(SyncState::synced, std::vector<SyncConflict>(5, p), QStringLiteral("ar")),
              u"استُبدلت 5 تعديلات بنسخة أحدث من جهاز آخر.");
    // One refused and one replaced edit take the dual form of the "replaced" sentence. The unnamed
    // edit adds nothing to the brackets, so just the refused one is listed there.
    EXPECT_EQ(bannerText(SyncState::synced, {r, p}, QStringLiteral("ar")),
              u"استُبدل تعديلان بنسخة أحدث من جهاز آخر (مرفوض: m).");
}

TEST(SyncBannerContent, OfflineErrorAndNothing)
{
    EXPECT_EQ(bannerText(SyncState::offline, {}, QStringLiteral("en")),
              u"Offline — your changes are saved here and will sync when you're back online.");
    EXPECT_EQ(bannerText(SyncState::offline, {}, QStringLiteral("ar")),
              u"غير متصل — تُحفظ تغييراتك هنا وستتم مزامنتها عند عودة الاتصال.");
    // Without an error text the banner still has to say something, so a translated "unknown" takes
    // its place.
    EXPECT_EQ(bannerText(SyncState::error, {}, QStringLiteral("en")), u"Sync error: unknown");
    EXPECT_EQ(bannerText(SyncState::error, {}, QStringLiteral("ar")), u"خطأ في المزامنة: غير معروف");
    EXPECT_EQ(bannerText(SyncState::error, {}, QStringLiteral("en"), QStringLiteral("HTTP 500")),
              u"Sync error: HTTP 500");
    // Having no state yet is treated like idle, synced and syncing: with no conflicts or other
    // facts to report, there is no banner.
    for (auto state : {std::optional<SyncState>(), std::optional(SyncState::idle),
                       std::optional(SyncState::synced), std::optional(SyncState::syncing)})
        EXPECT_TRUE(bannerText(state, {}, QStringLiteral("en")).isEmpty());
    // Conflicts hide the offline notice.
    EXPECT_TRUE(bannerText(SyncState::offline, {{QStringLiteral("x"), true}}, QStringLiteral("en"))
                    .startsWith(u"The server rejected"));
}

TEST(SyncBannerContent, RowsSetAsideAndAnIncompleteRunSayWhatHappened)
{
    // Passes no conflicts and no error, so the row count and the state alone decide the text. The
    // state can be changed to test which message wins.
    const auto setAside = [](int rows, const char* language, SyncState state = SyncState::synced) {
        return bannerText(state, {}, QString::fromLatin1(language), std::nullopt, rows);
    };
    EXPECT_EQ(setAside(1, "en"), u"1 item from the server could not be read and was left out.");
    EXPECT_EQ(setAside(3, "en"), u"3 items from the server could not be read and were left out.");
    EXPECT_EQ(setAside(1, "ar"), u"تعذّرت قراءة عنصر واحد من الخادم فتُرك جانبًا.");
    EXPECT_EQ(setAside(2, "ar"), u"تعذّرت قراءة عنصرين من الخادم فتُركا جانبًا.");
    EXPECT_EQ(setAside(12, "ar"), u"تعذّرت قراءة 12 عنصرًا من الخادم فتُركت جانبًا.");
    EXPECT_TRUE(setAside(1, "en", SyncState::offline).startsWith(u"1 item"))
        << "told before the offline notice";
    // With both a conflict and a row set aside, the conflict is told first. Together with the
    // check above, the order is conflicts, then rows set aside, then the offline notice.
    EXPECT_TRUE(
        bannerText(SyncState::synced, {{QStringLiteral("x"), true}}, QStringLiteral("en"), std::nullopt, 1)
            .startsWith(u"The server rejected"));

    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    // Calls the content function directly because the button is checked too. The error text "bad
    // queue" does not appear in the expected sentence: this state has fixed words of its own.
    const auto incomplete = syncBannerContent(
        {.state = SyncState::incomplete, .lastError = QStringLiteral("bad queue")}, *en, grey);
    ASSERT_TRUE(incomplete);
    EXPECT_EQ(incomplete->text,
              u"Synced, but the voice recordings waiting for upload cannot be read, so none "
              u"of them is uploaded.");
    EXPECT_EQ(incomplete->buttonText, u"Retry");
    EXPECT_EQ(bannerText(SyncState::incomplete, {}, QStringLiteral("ar")),
              u"تمت المزامنة، لكن تعذّرت قراءة التسجيلات الصوتية المنتظرة للرفع، فلن يُرفع أيٌّ منها.");
}

TEST(SyncBannerContent, AnErrorAnswerOfTheServerIsToldWithItsReason)
{
    using Kind = sync::SyncFailure::Kind;
    // The wording depends on what is known of the failure. A status with a reason gives "reason
    // (error 503)", and a status without one gives just "error 400". For 401 the server's own
    // reason is replaced by translated words about the sign-in. The two kinds without a status
    // describe what was wrong with the answer.
    const struct {
        sync::SyncFailure failure;
        const char16_t* english;
        const char16_t* arabic;
    } cases[] = {
        {{Kind::errorStatus, 503, QStringLiteral("Down for maintenance")},
         u"The server answered with an error — Down for maintenance (error 503). Your changes are kept here "
         u"and will sync later.",
         u"ردّ الخادم بخطأ — Down for maintenance (الخطأ 503). تغييراتك محفوظة هنا وستتم مزامنتها لاحقًا."},
        {{Kind::errorStatus, 400, QString()},
         u"The server answered with an error — error 400. Your changes are kept here and will sync later.",
         u"ردّ الخادم بخطأ — الخطأ 400. تغييراتك محفوظة هنا وستتم مزامنتها لاحقًا."},
        {{Kind::errorStatus, 401, QStringLiteral("Given token not valid")},
         u"The server answered with an error — the sign-in was not accepted (error 401). Your changes are "
         u"kept here and will sync later.",
         u"ردّ الخادم بخطأ — لم يُقبل تسجيل الدخول (الخطأ 401). تغييراتك محفوظة هنا وستتم مزامنتها لاحقًا."},
        {{Kind::unreadableAnswer},
         u"The server answered with an error — its answer could not be read. Your changes are kept here and "
         u"will sync later.",
         u"ردّ الخادم بخطأ — تعذّرت قراءة ردّه. تغييراتك محفوظة هنا وستتم مزامنتها لاحقًا."},
        {{Kind::answerTooLarge},
         u"The server answered with an error — its answer was larger than a sync accepts (256 MB). Your "
         u"changes are kept here and will sync later.",
         u"ردّ الخادم بخطأ — تجاوز ردّه الحجم المقبول للمزامنة (256 ميغابايت). تغييراتك محفوظة هنا وستتم "
         u"مزامنتها لاحقًا."},
    };
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure.status);
        // The general error text is set in every case but appears in none of the expected
        // sentences, which shows that the detailed failure takes precedence over it.
        const SyncFacts facts{.state = SyncState::serverError,
                              .lastError = QStringLiteral("The server is having trouble (HTTP 503)."),
                              .failure = c.failure};
        const auto english = syncBannerContent(facts, *en, grey);
        ASSERT_TRUE(english);
        EXPECT_EQ(english->text, QString::fromUtf16(c.english));
        EXPECT_EQ(english->buttonText, u"Retry");
        EXPECT_EQ(english->color, QColor("#F44336"));
        // The server's reason stays as it was sent inside the Arabic sentence; the words around it
        // are translated.
        EXPECT_EQ(syncBannerContent(facts, *ar, grey)->text, QString::fromUtf16(c.arabic));
    }
}

TEST(SyncBannerContent, ASignInThatCouldNotBeKeptIsToldBeforeHowTheRunsWent)
{
    using Kind = SyncBannerContent::Kind;
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    // The state is offline on purpose: the offline notice would be due as well, so the sign-in
    // text shows which of the two comes first.
    const SyncFacts facts{.state = SyncState::offline, .signInKept = false};
    const auto content = syncBannerContent(facts, *en, grey);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, u"Your sign-in could not be kept in the system's keyring: you will need to sign "
                             u"in again at the next start.");
    EXPECT_EQ(content->buttonText, u"Retry");
    // The button reads "Retry" just as it does for a failed sync, so the action is what tells the
    // banner to store the sign-in again instead of syncing.
    EXPECT_EQ(content->action, SyncBannerContent::Action::keepSignIn);
    EXPECT_EQ(syncBannerContent(facts, *ar, grey)->text,
              u"تعذّر الاحتفاظ بتسجيل دخولك في حافظة مفاتيح النظام: ستحتاج إلى تسجيل الدخول مجددًا عند "
              u"التشغيل التالي.");
    EXPECT_EQ(syncBannerContent({.state = SyncState::synced, .signInKept = false}, *en, grey)->kind,
              Kind::signInNotKept);
    // Here the kind is compared rather than the text, because the point is which of two pending
    // messages is chosen.
    EXPECT_EQ(
        syncBannerContent(
            {.state = SyncState::synced, .conflicts = {{QStringLiteral("x"), true}}, .signInKept = false},
            *en, grey)
            ->kind,
        Kind::conflicts)
        << "conflicts are dismissed first; the sign-in is told after them";
}

TEST(SyncBannerContent, RecordingsWaitingForUploadAreCounted)
{
    // Reads the text without checking that there is content, so it suits counts of at least one,
    // as used below.
    const auto text = [](int queued, const char* language) {
        const auto l10n = lookupAppLocalizations(QString::fromLatin1(language));
        return syncBannerContent({.state = SyncState::recordingsWaiting, .queuedRecordings = queued}, *l10n,
                                 grey)
            ->text;
    };
    // The number changes more than the noun: the verb and pronoun follow it too ("it goes up",
    // "they go up"), so whole sentences are compared. Arabic is checked with its dual at 2 and its
    // "many" form at 11.
    EXPECT_EQ(text(1, "en"),
              u"Synced, but 1 voice recording is still waiting for upload; it goes up at the next sync.");
    EXPECT_EQ(text(3, "en"),
              u"Synced, but 3 voice recordings are still waiting for upload; they go up at the next sync.");
    EXPECT_EQ(text(2, "ar"),
              u"تمت المزامنة، لكن تسجيلين صوتيين ما زالا ينتظران الرفع، وسيُرفعان في المزامنة التالية.");
    EXPECT_EQ(text(11, "ar"),
              u"تمت المزامنة، لكن 11 تسجيلًا صوتيًا ما زال ينتظر الرفع، وستُرفع في المزامنة التالية.");
}

// The label has words for every state tested here, unlike the banner, which can be absent. Idle
// and a missing state both read as synced. The number argument matters for waiting recordings and
// is 0 in the other calls.
TEST(SyncLabelContent, WordsAndColoursByState)
{
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    // Two different greys are passed so that the check on the offline colour can tell which of
    // them was picked.
    const QColor n400("#A0A6B8"), n500("#7B8194");
    EXPECT_EQ(syncLabelContent(SyncState::syncing, 0, *en, n400, n500).text, u"Syncing…");
    EXPECT_EQ(syncLabelContent(SyncState::offline, 0, *en, n400, n500).color, n400);
    EXPECT_EQ(syncLabelContent(SyncState::error, 0, *en, n400, n500).color, QColor("#F44336"));
    EXPECT_EQ(syncLabelContent(SyncState::idle, 0, *en, n400, n500).text, u"Synced");
    EXPECT_EQ(syncLabelContent(std::nullopt, 0, *ar, n400, n500).text, u"متزامن");
    EXPECT_EQ(syncLabelContent(SyncState::error, 0, *ar, n400, n500).text, u"خطأ في المزامنة");
    EXPECT_EQ(syncLabelContent(SyncState::incomplete, 0, *en, n400, n500).text, u"Sync incomplete");
    EXPECT_EQ(syncLabelContent(SyncState::incomplete, 0, *ar, n400, n500).text, u"مزامنة غير مكتملة");
    EXPECT_EQ(syncLabelContent(SyncState::serverError, 0, *en, n400, n500).text, u"Server error");
    EXPECT_EQ(syncLabelContent(SyncState::serverError, 0, *ar, n400, n500).text, u"خطأ في الخادم");
    EXPECT_EQ(syncLabelContent(SyncState::recordingsWaiting, 1, *en, n400, n500).text,
              u"1 recording waiting");
    EXPECT_EQ(syncLabelContent(SyncState::recordingsWaiting, 4, *en, n400, n500).text,
              u"4 recordings waiting");
    EXPECT_EQ(syncLabelContent(SyncState::recordingsWaiting, 2, *ar, n400, n500).text, u"تسجيلان ينتظران");
    EXPECT_EQ(syncLabelContent(SyncState::recordingsWaiting, 5, *ar, n400, n500).text, u"5 تسجيلات تنتظر");
}

// Shared parts for the widget tests. The order of the members matters: the service is built from
// the store, endpoint and timers, and the localization from the settings, so these come first and
// are destroyed last. The system language is fixed to English, so the expected texts do not depend
// on the machine.
class SyncViewsTest : public ::testing::Test {
protected:
    test::TempStore store;
    test::FakeTimerFactory timers;
    test::FakeSyncEndpoint endpoint;
    sync::SyncService service{store.db(), endpoint, timers};
    domain::Settings settings;
    Localization localization{settings, [] { return QStringList{QStringLiteral("en")}; }};
};

TEST_F(SyncViewsTest, BannerAppearsOfflineAndRetriesInTheChosenLanguage)
{
    // Gets the fake timers, so its minimum display time passes when a test advances the clock and
    // not in real time.
    SyncBanner banner(service, localization, nullptr, &timers);
    SyncLabel label(service, localization);
    EXPECT_TRUE(banner.isHidden());
    EXPECT_EQ(label.text(), u"Synced");

    // A failure of the scripted pull shows up as the service's state and does not reach the test
    // as an exception. A plain runtime error is told as offline.
    endpoint.answerPull = [](qint64) -> Json { throw std::runtime_error("connection refused"); };
    test::await(service.sync());
    EXPECT_FALSE(banner.isHidden());
    EXPECT_TRUE(banner.text().startsWith(u"Offline"));
    EXPECT_EQ(banner.buttonText(), u"Retry");
    EXPECT_EQ(label.text(), u"Offline");

    // No sync runs between this and the checks: changing the language alone must rewrite a banner
    // and a label that are already showing.
    settings.setLocale(QStringLiteral("ar"));
    EXPECT_EQ(banner.buttonText(), u"إعادة المحاولة");
    EXPECT_EQ(label.text(), u"غير متصل");

    // The scripted answer is replaced before the click, because the retry pulls through the same
    // endpoint. It has no rows and moves the position on by one.
    endpoint.answerPull = [](qint64 since) { return test::emptyPullAnswer(since + 1); };
    QTest::mouseClick(banner.findChild<QPushButton*>(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return service.state() == SyncState::synced; }));
    EXPECT_EQ(label.text(), u"متزامن");
    // The service is already synced here, but the banner stays up for a minimum time after a
    // retry. The clock has to pass that time, and the events have to be delivered, before the
    // banner hides.
    timers.advance(SyncBanner::retryShownAtLeast);
    test::drainEvents();
    EXPECT_TRUE(banner.isHidden());
    settings.setLocale(QString());
}

TEST_F(SyncViewsTest, AMalformedRowIsToldAndDismissedNotShownAsOffline)
{
    SyncBanner banner(service, localization, nullptr, &timers);
    SyncLabel label(service, localization);
    endpoint.answerPull = [](qint64 since) {
        Json answer = test::emptyPullAnswer(since + 1);
        Json broken = test::serverTask("t-bad", "l1", "Bad");
        // Makes this row unreadable by giving its tags as one string. The good row next to it
        // keeps the answer partly usable, so the expected count is 1 and the run still ends as
        // synced.
        broken["tags"] = "a,b";
        answer["task"] = Json::array({broken, test::serverTask("t-good", "l1", "Good")});
        return answer;
    };
    test::await(service.sync());
    EXPECT_EQ(label.text(), u"Synced");
    EXPECT_EQ(banner.text(), u"1 item from the server could not be read and was left out.");
    EXPECT_EQ(banner.buttonText(), u"OK");
    // Dismissing takes effect within the click itself, so neither the clock nor the event queue
    // has to be moved on before the check.
    QTest::mouseClick(banner.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(banner.isHidden());
    // One recorded pull means that just the first sync reached the server.
    EXPECT_EQ(endpoint.pulledSince.size(), 1u) << "OK does not sync";
}

TEST_F(SyncViewsTest, AnUnreadableUploadQueueIsToldOnTheBannerAndTheLabel)
{
    SyncBanner banner(service, localization, nullptr, &timers);
    SyncLabel label(service, localization);
    // Stands in for the upload step after a sync. It fails with the error for an unreadable queue,
    // so the sync itself has worked and the result is incomplete instead of offline or error.
    service.onSynced = [] {
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(media::PendingUploadsError("stored list is not a JSON array")));
    };
    test::await(service.sync());
    EXPECT_EQ(service.state(), SyncState::incomplete);
    EXPECT_TRUE(banner.text().contains(u"voice recordings waiting for upload cannot be read"))
        << banner.text().toStdString();
    EXPECT_EQ(banner.buttonText(), u"Retry");
    EXPECT_EQ(label.text(), u"Sync incomplete");

    // Removes the failing step before the retry, so the next run can end as synced and the banner
    // can go.
    service.onSynced = nullptr;
    QTest::mouseClick(banner.findChild<QPushButton*>(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return service.state() == SyncState::synced; }));
    timers.advance(SyncBanner::retryShownAtLeast);
    test::drainEvents();
    EXPECT_TRUE(banner.isHidden());
    EXPECT_EQ(label.text(), u"Synced");
}

TEST_F(SyncViewsTest, AnErrorAnswerIsToldAsTheServersNotAsOffline)
{
    SyncBanner banner(service, localization, nullptr, &timers);
    SyncLabel label(service, localization);
    endpoint.answerPull = [](qint64) -> Json {
        // The reason shown to the user comes from the "detail" field of the answer's body. The
        // exception's own message, "The server is having trouble.", is not in the expected text.
        throw http::HttpError(
            http::HttpError::Kind::Status, QStringLiteral("The server is having trouble."),
            http::HttpResponse{.status = 503, .body = R"({"detail":"Down for maintenance"})"});
    };
    test::await(service.sync());
    EXPECT_EQ(service.state(), SyncState::serverError);
    EXPECT_EQ(banner.text(),
              u"The server answered with an error — Down for maintenance (error 503). Your changes "
              u"are kept here and will sync later.");
    EXPECT_EQ(banner.buttonText(), u"Retry");
    EXPECT_EQ(label.text(), u"Server error");

    // The second run fails without any answer from the server. The views must drop the earlier
    // server error and its reason and go over to the offline words.
    endpoint.answerPull = [](qint64) -> Json {
        throw http::HttpError(http::HttpError::Kind::Connection, QString());
    };
    test::await(service.sync());
    EXPECT_TRUE(banner.text().startsWith(u"Offline")) << "no answer at all";
    EXPECT_EQ(label.text(), u"Offline");
}

// Only a server out of reach is offline; a time-out, a full disk and an answer that cannot be read say
// what happened.
TEST_F(SyncViewsTest, EachFailureIsToldForWhatItIs)
{
    SyncBanner banner(service, localization, nullptr, &timers);
    SyncLabel label(service, localization);
    using http::HttpError;
    // Pairs a thrown failure with the words expected in both views and both languages. No
    // connection, or none in time, counts as offline. A deadline passed or an answer that stalled
    // means the server was too slow. A full disk is told as a local problem, and an answer that
    // could not be decoded as a server error without a status.
    const struct {
        const char* name;
        // Held as a function because the cases throw different exception types, HttpError and
        // sql::Error, which one data field could not hold.
        std::function<void()> fail;
        const char16_t* banner;
        const char16_t* label;
        const char16_t* arabicBanner;
        const char16_t* arabicLabel;
    } cases[] = {
        {"no connection", [] { throw HttpError(HttpError::Kind::Connection, QString()); },
         u"Offline — your changes are saved here and will sync when you're back online.", u"Offline",
         u"غير متصل — تُحفظ تغييراتك هنا وستتم مزامنتها عند عودة الاتصال.", u"غير متصل"},
        {"no connection in time", [] { throw HttpError(HttpError::Kind::ConnectTimeout, QString()); },
         u"Offline — your changes are saved here and will sync when you're back online.", u"Offline",
         u"غير متصل — تُحفظ تغييراتك هنا وستتم مزامنتها عند عودة الاتصال.", u"غير متصل"},
        {"past its deadline", [] { throw HttpError(HttpError::Kind::TotalTimeout, QString()); },
         u"The server took too long to answer. Your changes are kept here and will sync later.",
         u"Server too slow", u"استغرق الخادم وقتًا طويلًا في الرد. تغييراتك محفوظة هنا وستتم مزامنتها لاحقًا.",
         u"الخادم بطيء"},
        {"answer stalled", [] { throw HttpError(HttpError::Kind::ReceiveTimeout, QString()); },
         u"The server took too long to answer. Your changes are kept here and will sync later.",
         u"Server too slow", u"استغرق الخادم وقتًا طويلًا في الرد. تغييراتك محفوظة هنا وستتم مزامنتها لاحقًا.",
         u"الخادم بطيء"},
        {"full disk", [] { throw sql::Error(QStringLiteral("database or disk is full"), SQLITE_FULL); },
         u"The disk is full, so the sync could not be finished. Nothing was lost: free some space, then "
         u"retry.",
         u"Disk full", u"القرص ممتلئ، فتعذّر إكمال المزامنة. لم يُفقد شيء: أفرغ بعض المساحة ثم أعد المحاولة.",
         u"القرص ممتلئ"},
        {"not inflated",
         [] {
             throw HttpError(HttpError::Kind::Undecodable,
                             QStringLiteral("The server's answer could not be read."));
         },
         u"The server answered with an error — its answer could not be read. Your changes are kept here and "
         u"will sync later.",
         u"Server error", u"ردّ الخادم بخطأ — تعذّرت قراءة ردّه. تغييراتك محفوظة هنا وستتم مزامنتها لاحقًا.",
         u"خطأ في الخادم"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function is copied into the lambda, so the endpoint does not depend on the loop
        // variable after this round. The empty return gives the lambda its result and is not
        // reached, since each case throws.
        endpoint.answerPull = [fail = c.fail](qint64) -> Json {
            fail();
            return {};
        };
        test::await(service.sync());
        EXPECT_EQ(banner.text(), QString::fromUtf16(c.banner));
        EXPECT_EQ(banner.buttonText(), u"Retry");
        EXPECT_EQ(label.text(), QString::fromUtf16(c.label));
        // The same failure is now read in Arabic without another sync, so the views have to keep
        // the facts and not just the finished text.
        settings.setLocale(QStringLiteral("ar"));
        EXPECT_EQ(banner.text(), QString::fromUtf16(c.arabicBanner));
        EXPECT_EQ(label.text(), QString::fromUtf16(c.arabicLabel));
        // An empty locale goes back to the system language, which the fixture fixes as English.
        // Without this the next round would compare English words with Arabic ones.
        settings.setLocale(QString());
    }
}

TEST_F(SyncViewsTest, RecordingsLeftWaitingAreCountedInsteadOfSynced)
{
    SyncBanner banner(service, localization, nullptr, &timers);
    SyncLabel label(service, localization);
    int queued = 2;
    // Captures the count by reference, so changing the variable later changes what the next run
    // finds. A count above zero after an otherwise good sync gives the waiting state.
    service.countQueuedRecordings = [&] { return QtFuture::makeReadyFuture(queued); };
    test::await(service.sync());
    EXPECT_EQ(service.state(), SyncState::recordingsWaiting);
    EXPECT_EQ(label.text(), u"2 recordings waiting");
    EXPECT_EQ(banner.text(),
              u"Synced, but 2 voice recordings are still waiting for upload; they go up at the next sync.");

    // Set before the click, because the retry asks for the count again when its run ends.
    queued = 0;
    QTest::mouseClick(banner.findChild<QPushButton*>(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return service.state() == SyncState::synced; }));
    timers.advance(SyncBanner::retryShownAtLeast);
    test::drainEvents();
    EXPECT_TRUE(banner.isHidden());
    EXPECT_EQ(label.text(), u"Synced");
}

TEST_F(SyncViewsTest, RetryWhileOfflineShowsTheAttemptThenOfflineAgain)
{
    SyncBanner banner(service, localization, nullptr, &timers);
    endpoint.answerPull = [](qint64) -> Json { throw std::runtime_error("connection refused"); };
    test::await(service.sync());
    auto* retry = banner.findChild<QPushButton*>();
    QTest::mouseClick(retry, Qt::LeftButton);
    // The banner changes within the click, before any result is in, and the disabled button keeps
    // a second click from starting another run.
    EXPECT_EQ(banner.text(), u"Syncing…");
    EXPECT_FALSE(retry->isEnabled()) << "one retry at a time";
    ASSERT_TRUE(test::waitUntil([&] { return !service.isRunning(); }));
    // Delivers whatever the finished run has queued, so that the old text below is proof of the
    // minimum display time and not of an event still waiting.
    test::drainEvents();
    // Service and banner differ here on purpose: the service is offline again while the banner
    // still shows the attempt. Advancing the clock by the minimum time brings them together and
    // enables the button again.
    EXPECT_EQ(service.state(), SyncState::offline);
    EXPECT_EQ(banner.text(), u"Syncing…") << "a quick failure still shows that it tried";
    timers.advance(SyncBanner::retryShownAtLeast);
    test::drainEvents();
    EXPECT_TRUE(banner.text().startsWith(u"Offline"));
    EXPECT_TRUE(retry->isEnabled());
}

TEST_F(SyncViewsTest, RetryOnASignInThatCouldNotBeKeptWritesItAgainAndDoesNotSync)
{
    SyncBanner banner(service, localization, nullptr, &timers);
    // The two switches are separate: one says that the sign-in is not kept now, the other whether
    // a new attempt to store it succeeds. The sync itself goes through, so the sign-in is the one
    // thing left to tell.
    endpoint.signInKept = false;
    endpoint.storeTakesTheSignIn = false;
    test::await(service.sync());
    EXPECT_TRUE(banner.text().startsWith(u"Your sign-in could not be kept")) << banner.text().toStdString();

    auto* retry = banner.findChild<QPushButton*>();
    QTest::mouseClick(retry, Qt::LeftButton);
    // The attempt runs asynchronously, so its count is awaited. The events are drained afterwards
    // so that the banner has seen the failed result before its text is checked.
    ASSERT_TRUE(test::waitUntil([&] { return endpoint.keepAttempts == 1; }));
    test::drainEvents();
    EXPECT_TRUE(banner.text().startsWith(u"Your sign-in could not be kept")) << "still not kept";

    endpoint.storeTakesTheSignIn = true;
    QTest::mouseClick(retry, Qt::LeftButton);
    // Once the sign-in is stored the banner hides without the clock being advanced, unlike after a
    // retried sync.
    ASSERT_TRUE(test::waitUntil([&] { return banner.isHidden(); }));
    EXPECT_EQ(endpoint.keepAttempts, 2);
    EXPECT_EQ(endpoint.pulledSince.size(), 1u) << "only the first run synced";
}

TEST_F(SyncViewsTest, BannerMarginsMirrorInArabic)
{
    SyncBanner banner(service, localization, nullptr, &timers);
    // Any failure would do here; it is needed to make the banner show its icon and text before the
    // layout is measured.
    endpoint.answerPull = [](qint64) -> Json { throw std::runtime_error("connection refused"); };
    test::await(service.sync());
    banner.resize(600, 40);
    const auto iconMargin = [&] {
        test::drainEvents();
        const QRect icon = banner.layout()->itemAt(0)->geometry();
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. For example,
        // an icon 20 wide placed 12 from the right of a 600 wide banner has left 568 and right
        // 587, and 600 - 587 - 1 = 12.
        return banner.isRightToLeft() ? banner.width() - icon.right() - 1 : icon.left();
    };
    const int leftToRight = iconMargin();
    banner.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(iconMargin(), leftToRight) << "the icon keeps its distance from the start edge";
}

TEST_F(SyncViewsTest, BannerAndLabelRecolourWithTheTheme)
{
    // Fixes the desktop's brightness to light, so the starting colours do not depend on the
    // machine that runs the test.
    class LightDesktop final : public PlatformBrightness {
    public:
        Brightness brightness() const override { return Brightness::light; }
    } desktop;
    // Built before the two views, so it outlives them and is there to pass on the theme when the
    // settings change.
    ThemedApp frame(settings, desktop, [](const AppTheme&) {});
    SyncBanner banner(service, localization, nullptr, &timers);
    SyncLabel label(service, localization);
    endpoint.answerPull = [](qint64) -> Json { throw std::runtime_error("connection refused"); };
    test::await(service.sync());
    const QColor lightGrey("#7B8194"), darkGrey("#9AA1B4");
    QColor expected = lightGrey;
    // The background is the grey of the theme made mostly transparent: 12 percent opaque in light,
    // 25 percent in dark. Assigning the dark grey below also resets the alpha, so it has to be set
    // again.
    expected.setAlphaF(0.12);
    EXPECT_EQ(banner.background(), expected);
    EXPECT_TRUE(label.styleSheet().contains(u"#a0a6b8"));

    settings.setThemeMode(domain::ThemeMode::dark);
    expected = darkGrey;
    expected.setAlphaF(0.25);
    // background() gives the new colour at once, although the visible change takes 200 ms. The
    // animation is therefore checked through its duration and end value, with no need to wait for
    // it.
    EXPECT_EQ(banner.background(), expected);
    auto* fade = banner.findChild<QVariantAnimation*>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 200);
    EXPECT_EQ(fade->endValue().value<QColor>(), expected) << "the background fades to the new colour";
    EXPECT_TRUE(label.styleSheet().contains(u"#6b7286"));
    settings.setThemeMode(domain::ThemeMode::light);
}

} // namespace
} // namespace tavrik::ui
