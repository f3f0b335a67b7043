/*
 * Drives the calendar controller, alone or through its settings section, against a server whose
 * next answer is scripted. Consent and local sync are callbacks that count their calls, so a test
 * can tell how far an action went. A scripted answer serves one request, after which the server
 * answers by itself. Together the tests fix what the user reads in each state: not read yet, read,
 * failed to read, and failed action.
 */
#include "server_session.h"

#include "core/l10n/localization.h"
#include "features/settings/calendar_controller.h"
#include "features/settings/calendar_section.h"
#include "features/settings/settings_rows.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace tavrik::ui {
namespace {

using test::waitUntil;

class CalendarTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture, so whatever is built from these services must not outlive
    // it; the tests keep controllers and sections as locals.
    CalendarController::Services services()
    {
        CalendarController::Services s;
        s.api = session.client.get();
        s.authorize = [this] {
            ++consents;
            // The future is already finished, so consent never keeps a test waiting. An empty
            // value means the user gave none.
            return QtFuture::makeReadyFuture(authorization);
        };
        s.scheduleSync = [this] { ++syncs; };
        return s;
    }
    // Loads the status the server is made to answer once.
    void loadStatus(CalendarController& calendar, const Json& status)
    {
        // Bound to GET, so the answer cannot be used up by a POST under the same path.
        session.server.respondWith(200, status,
                                   {.pathPrefix = "/integrations/gcal/", .method = "GET", .times = 1});
        // The spy is attached before the load, so the signal cannot slip past it.
        QSignalSpy loaded(&calendar, &CalendarController::changed);
        calendar.load();
        ASSERT_TRUE(loaded.wait(5000));
    }

    test::ServerSession session;
    std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("en"));
    QLocale locale{QStringLiteral("en")};
    std::optional<Json> authorization;
    int consents = 0;
    int syncs = 0;
};

TEST_F(CalendarTest, SubtitleTellsTheStateOfTheConnection)
{
    // Nothing has been read yet, which is shown as checking and counts as not connected.
    CalendarController calendar(services());
    EXPECT_EQ(calendar.subtitle(*l10n, locale), u"Checking…");
    EXPECT_FALSE(calendar.isConnected());

    struct Case {
        Json status;
        const char* subtitle;
        bool red;
    };
    // The cases also fix the precedence: an error text wins over the time of the last sync, and an
    // empty or null last_error counts as no error.
    const Case cases[] = {
        {{{"connected", false}},
         "Events from your calendar appear on the main list for their day; tasks with a date "
         "are added to the calendar.",
         false},
        {{{"connected", true}, {"enabled", true}, {"last_sync_at", nullptr}, {"last_error", ""}},
         "Connected — not synced yet.",
         false},
        {{{"connected", true}, {"last_sync_at", "2026-03-01T09:05:00Z"}, {"last_error", nullptr}},
         "Last synced Mar 1 09:05.",
         false},
        {{{"connected", true}, {"last_sync_at", "2026-03-01T09:05:00Z"}, {"last_error", "Token revoked"}},
         "Token revoked",
         true},
        // Only the JSON value true counts as connected.
        {{{"connected", "true"}},
         "Events from your calendar appear on the main list for their day; tasks with a "
         "date are added to the calendar.",
         false},
    };
    // One controller goes through all the cases, so each status must fully replace the one before.
    // The last case follows an error and must not stay red.
    for (const Case& c : cases) {
        loadStatus(calendar, c.status);
        EXPECT_EQ(calendar.subtitle(*l10n, locale), QString::fromUtf8(c.subtitle)) << c.status.dump();
        EXPECT_EQ(calendar.subtitleIsError(), c.red) << c.status.dump();
    }
    EXPECT_EQ(calendar.title(*l10n), u"Connect Google Calendar");
}

TEST_F(CalendarTest, AFailedReadIsAnErrorAndTheTileReadsAgainInsteadOfConnecting)
{
    domain::Settings settings;
    Localization localization{settings, [] { return QStringList{QStringLiteral("en")}; }};
    CalendarSection section(services(), localization);
    CalendarController& calendar = section.controller();
    // Only the first read fails; the one started by the click below succeeds.
    session.server.respondWith(503, {{"detail", "Down for maintenance"}},
                               {.pathPrefix = "/integrations/gcal/", .method = "GET", .times = 1});
    QSignalSpy changed(&calendar, &CalendarController::changed);
    // Showing the section starts the first read; the test does not call load itself.
    section.show();
    ASSERT_TRUE(changed.wait(5000));
    // With no status ever read, the tile claims neither a connection nor the lack of one.
    EXPECT_TRUE(calendar.isUnknown());
    EXPECT_EQ(calendar.title(*l10n), u"Google Calendar") << "not \"Connect Google Calendar\"";
    EXPECT_EQ(calendar.subtitle(*l10n, locale),
              u"Could not check the connection: Down for maintenance — tap to try again.");
    EXPECT_TRUE(calendar.subtitleIsError());

    // While the state is unknown, a click on the tile means read again. The same click further
    // down, with the state known, starts the consent.
    QTest::mouseClick(section.mainTile(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return calendar.isLoaded(); }));
    EXPECT_EQ(consents, 0) << "a failed read is no reason to connect again";
    EXPECT_EQ(session.server.requestCount("/integrations/gcal/connect/"), 0);
    EXPECT_FALSE(calendar.isUnknown());
    EXPECT_FALSE(calendar.subtitleIsError()) << "a read that succeeds clears the old failure";
    EXPECT_EQ(calendar.title(*l10n), u"Connect Google Calendar");

    // This time the failure follows a good read. The subtitle then holds the server's words alone,
    // without the "Could not check" sentence, and the title still offers to connect.
    session.server.respondWith(503, {{"detail", "Down for maintenance"}},
                               {.pathPrefix = "/integrations/gcal/", .method = "GET", .times = 1});
    calendar.load();
    ASSERT_TRUE(waitUntil([&] { return calendar.subtitleIsError(); }));
    EXPECT_EQ(calendar.subtitle(*l10n, locale), u"Down for maintenance") << "the status read before stays";
    EXPECT_EQ(calendar.title(*l10n), u"Connect Google Calendar");
    // The state is known to be not connected, even though the latest read failed, so this click
    // asks for consent. Waiting for the end of busy lets the action finish before the section is
    // destroyed.
    QTest::mouseClick(section.mainTile(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !calendar.isBusy() && consents == 1; }));
}

TEST_F(CalendarTest, CancelledConsentSendsNothingAndLeavesNoError)
{
    CalendarController calendar(services());
    // Authorization is empty here, as after a cancelled consent. The wait below includes isLoaded
    // although load is never called, because connecting reads the status by itself.
    calendar.connectCalendar();
    ASSERT_TRUE(waitUntil([&] { return !calendar.isBusy() && calendar.isLoaded(); }));
    EXPECT_FALSE(calendar.isConnected());
    EXPECT_TRUE(calendar.error().isEmpty());
    EXPECT_EQ(session.server.requestCount("/integrations/gcal/connect/"), 0);
    EXPECT_EQ(syncs, 0);
}

TEST_F(CalendarTest, SyncNowReportsTheServersCountsAndAsksForALocalSync)
{
    CalendarController calendar(services());
    QSignalSpy synced(&calendar, &CalendarController::synced);
    session.server.respondWith(200, {{"pushed", 3}, {"pulled", 12}},
                               {.pathPrefix = "/integrations/gcal/sync/", .method = "POST", .times = 1});
    calendar.syncNow();
    ASSERT_TRUE(synced.wait(5000));
    // The server sends numbers, but the signal carries them as text, in the form the message below
    // takes them.
    EXPECT_EQ(synced.at(0).at(0).toString(), u"3");
    EXPECT_EQ(synced.at(0).at(1).toString(), u"12");
    EXPECT_EQ(l10n->calendarSyncResult(QStringLiteral("3"), QStringLiteral("12")),
              u"Calendar: 3 pushed, 12 pulled.");
    // One success on the server asks for exactly one local sync; the failed action in the next
    // test asks for none.
    EXPECT_EQ(syncs, 1);
    // Busy may end a little after the signal, so it is waited for and not checked at once.
    ASSERT_TRUE(waitUntil([&] { return !calendar.isBusy(); }));
}

TEST_F(CalendarTest, FailedActionShowsTheServersWordsAndClearsBusy)
{
    CalendarController calendar(services());
    session.server.respondWith(400, {{"detail", "Google Calendar is not connected."}},
                               {.pathPrefix = "/integrations/gcal/sync/", .times = 1});
    calendar.syncNow();
    // Not being busy alone says nothing about the outcome, so the condition asks for the error as
    // well.
    ASSERT_TRUE(waitUntil([&] { return !calendar.isBusy() && !calendar.error().isEmpty(); }));
    // No status was read in this test, so the action's error takes the place of "Checking…".
    EXPECT_EQ(calendar.subtitle(*l10n, locale), u"Google Calendar is not connected.");
    EXPECT_TRUE(calendar.subtitleIsError());
    EXPECT_EQ(syncs, 0);
}

} // namespace
} // namespace tavrik::ui
