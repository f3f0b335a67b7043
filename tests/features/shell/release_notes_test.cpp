/*
 * Follows the release notes from the server's version record to the sheet that shows them. The
 * fetch runs against a local HTTP server while its time-outs hang on fake timers, so long waits
 * pass in virtual time. Its result has three forms: a text, an empty text when the record fits but
 * has no notes, and no value when the record cannot be used. The last tests join the real
 * onboarding services to an AppShell and check what is shown and stored.
 */
#include "shell_fixture.h"

#include "local_http_server.h"
#include "trickled_answer.h"

#include "core/l10n/localization.h"
#include "data/update/app_update.h"
#include "data/update/app_version.h"
#include "features/onboarding/onboarding.h"
#include "features/onboarding/release_notes.h"
#include "features/onboarding/release_notes_sheet.h"
#include "features/shared/bottom_sheet.h"
#include "features/shell/app_shell.h"
#include "features/shell/onboarding_services.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace tavrik::ui {
namespace {

using namespace std::chrono_literals;

// The server is started before each test and stopped after it. The context object is declared last
// and therefore destroyed first, ahead of the timers and the server.
class ReleaseNotesTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }
    void TearDown() override { server.stop(); }

    // Starts the fetch and returns at once, for tests that have to act while the request is under
    // way.
    QFuture<std::optional<QString>> fetch(int build)
    {
        return fetchReleaseNotes(QUrl(QString::fromStdString(server.apiBase())), build, &context, &timers);
    }

    // Fails instead of hanging when the fetch never ends.
    std::optional<QString> fetched(int build)
    {
        auto future = fetch(build);
        EXPECT_TRUE(test::waitUntil([&] { return future.isFinished(); }))
            << "requests: " << server.requestCount("/app/version/");
        // The placeholder equals none of the expected results. In particular it is not the empty
        // optional, so a fetch that hangs cannot pass for one that gave no notes.
        return future.isFinished() ? future.result() : std::optional<QString>(QStringLiteral("<pending>"));
    }

    testserver::TestServer server;
    test::FakeTimerFactory timers;
    QObject context;
};

TEST_F(ReleaseNotesTest, NotesOnlyFromTheRecordOfThatVeryBuild)
{
    // An empty optional in notes means that the record was refused; an empty string means that it
    // was accepted but says nothing.
    struct Case {
        const char* name;
        Json record;
        std::optional<QString> notes;
    };
    // The build has to be a number, and its fraction is cut off: 42.9 counts as 42, while the text
    // "42" is refused. A missing notes field gives an empty text, but one of the wrong type makes
    // the whole record unusable.
    const std::vector<Case> cases{
        {"same build", {{"build", 42}, {"notes", "Faster sync"}}, QStringLiteral("Faster sync")},
        {"fraction truncated", {{"build", 42.9}, {"notes", "x"}}, QStringLiteral("x")},
        {"no notes", {{"build", 42}}, QString()},
        {"another build", {{"build", 43}, {"notes", "x"}}, std::nullopt},
        {"build as text", {{"build", "42"}, {"notes", "x"}}, std::nullopt},
        {"no build", {{"notes", "x"}}, std::nullopt},
        {"notes not a text", {{"build", 42}, {"notes", 5}}, std::nullopt},
        {"not an object", Json::array({42}), std::nullopt},
    };
    for (const Case& c : cases) {
        server.setAppVersion(c.record);
        EXPECT_EQ(fetched(42), c.notes) << c.name;
    }
    // Asked without credentials.
    EXPECT_FALSE(server.lastRequest("/app/version/")->header("Authorization").has_value());
}

TEST_F(ReleaseNotesTest, EveryFailureGivesNone)
{
    // A record that would give notes for build 42, so that an empty result below can come from the
    // fault alone.
    server.setAppVersion({{"build", 42}, {"notes", "Faster sync"}});
    server.respondWith(500, {{"detail", "down"}}, {.pathPrefix = "/app/version/"});
    EXPECT_EQ(fetched(42), std::nullopt) << "an HTTP error";
    // Faults stay until they are cleared, so each one is removed before the next is set and the
    // cases do not mix.
    server.clearFaults();
    server.respondWithHtml({.pathPrefix = "/app/version/"});
    EXPECT_EQ(fetched(42), std::nullopt) << "no JSON body";
    server.clearFaults();
    server.dropConnections({.pathPrefix = "/app/version/"});
    EXPECT_EQ(fetched(42), std::nullopt) << "no answer";
    server.clearFaults();

    // A server that never answers: the receive time-out of 8 s ends the wait, on the injected timers.
    server.delayResponses(10min, {.pathPrefix = "/app/version/"});
    // The request count before the fetch tells when this request has reached the server. Time must
    // not move before that.
    const int before = server.requestCount("/app/version/");
    auto pending = fetch(42);
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/app/version/") > before; }));
    test::drainEvents();
    // One second short of the time-out, so the fetch must still be waiting.
    timers.advance(7s);
    test::drainEvents();
    EXPECT_FALSE(pending.isFinished());
    // The time-out is armed once the client has seen its request leave, which a busy machine may
    // report after the server has it: virtual time goes on until the wait ends.
    ASSERT_TRUE(test::waitUntil([&] {
        timers.advance(1s);
        return pending.isFinished();
    }));
    EXPECT_EQ(pending.result(), std::nullopt);
}

// A hostile server's version record: one that comes a byte at a time for ever, one larger than any
// record. Neither is read past its bound.
TEST(ReleaseNotesBounds, ARecordTrickledOrPastItsLimitGivesNone)
{
    test::LocalHttpServer server;
    test::TrickledAnswer trickled;
    // Atomic because the handler reads it on a server thread while the test sets it on its own.
    std::atomic<bool> huge = false;
    server.on("GET", "/api/v1/app/version/", [&](const auto&, httplib::Response& response) {
        if (!huge) {
            trickled.answer(response);
            return;
        }
        // Announces one byte more than the limit and then sends no body at all, so the refusal has
        // to come from the announced length. The provider holds the answer open until release()
        // and then returns false, which ends it.
        response.set_content_provider(update::maxVersionRecordBytes + 1, "application/json",
                                      [&](size_t, size_t, httplib::DataSink&) {
                                          server.waitForRelease();
                                          return false;
                                      });
    });
    server.start();
    test::FakeTimerFactory timers;
    QObject context;
    const QUrl apiBase(server.origin() + QStringLiteral("/api/v1"));

    auto slow = fetchReleaseNotes(apiBase, 42, &context, &timers);
    ASSERT_TRUE(trickled.stepUntil(
        timers, 5s, [&] { return slow.isFinished(); }, 2min));
    EXPECT_EQ(slow.result(), std::nullopt);
    // Bytes kept arriving, so a time-out that starts again with each byte would not have ended
    // this. The virtual clock stands exactly at the deadline for the whole record.
    EXPECT_EQ(timers.now(), update::versionRecordDeadline);
    EXPECT_GT(trickled.bytesSent(), 0);

    huge = true;
    auto large = fetchReleaseNotes(apiBase, 42, &context, &timers);
    ASSERT_TRUE(test::waitUntil([&] { return large.isFinished(); }));
    EXPECT_EQ(large.result(), std::nullopt);
    // The clock has not moved since the first half, so the large record was refused without
    // waiting for a time-out.
    EXPECT_EQ(timers.now(), update::versionRecordDeadline);
    // Frees the handler that is still held in waitForRelease(), so that the server can shut down.
    server.release();
}

TEST_F(ReleaseNotesTest, SheetShowsTheNotesAsPlainTextAndCloses)
{
    domain::Settings settings;
    Localization localization(settings, [] { return QStringList{QStringLiteral("en")}; });
    QWidget window;
    window.resize(800, 600);
    window.show();
    // If the sheet read this as rich text, the tags would be missing from toPlainText(). The line
    // break has to survive as well.
    const QString notes = QStringLiteral("<b>Faster</b> sync\nFewer clicks");
    // The button and Escape are two ways out, and both have to finish the future.
    for (const bool byButton : {true, false}) {
        auto closed = showReleaseNotesSheet(&window, localization, QStringLiteral("1.4.0"), notes);
        BottomSheet* sheet = BottomSheet::openOver(&window);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("releaseNotesTitle"))->text(),
                  u"What's new in 1.4.0");
        EXPECT_EQ(sheet->findChild<QTextEdit*>(QStringLiteral("releaseNotesText"))->toPlainText(), notes);
        // The future stands for the closing of the sheet and not for its opening.
        EXPECT_FALSE(closed.isFinished());
        if (byButton) {
            auto* close = sheet->findChild<QPushButton*>(QStringLiteral("filledButton"));
            EXPECT_EQ(close->text(), u"Close");
            QTest::mouseClick(close, Qt::LeftButton);
        } else {
            QTest::keyClick(sheet, Qt::Key_Escape);
        }
        ASSERT_TRUE(test::waitUntil([&] { return closed.isFinished(); }));
    }
}

class FrameReleaseNotesTest : public ::testing::Test, public test::ShellFixture {
protected:
    // The tokens are stored first and then loaded into the client, and the application is marked
    // as logged in last, so that what reacts to the login finds them there.
    void SetUp() override
    {
        storeSignIn();
        test::await(appServices->apiClientProvider.read().loadTokens());
        appServices->loggedInProvider.set(true);
    }
    // A missing key reads as an empty string, so a comparison with an expected value fails instead
    // of throwing.
    QString value(const char* key)
    {
        return test::await(appServices->databaseProvider.read().getValue(QLatin1String(key)))
            .value_or(QString());
    }
};

TEST_F(FrameReleaseNotesTest, ANewBuildShowsItsNotesOverTheFrameOnce)
{
    // The build that the update check compares is the one whose notes are shown.
    const int build = int(update::runningBuild());
    // The test stores the build before this one as the last seen, which needs a positive number.
    ASSERT_GT(build, 0);
    db::AppDatabase& store = appServices->databaseProvider.read();
    // Marks the first run as done, so that the run compares builds and does not show the intro.
    test::await(store.setValue(QStringLiteral("onboarded"), QStringLiteral("1")));
    // One below the running build, so the running one counts as new: for build 42 this stores 41.
    test::await(store.setValue(QStringLiteral("seen_build"), QString::number(build - 1)));
    server.setAppVersion({{"version", "9.9.9"}, {"build", build}, {"notes", "Faster sync"}});
    AppShell shell(*appServices);
    shell.resize(900, 700);
    shell.show();

    // Not awaited here, because the run ends when the sheet is closed, and that happens further
    // down.
    auto run = maybeShowOnboarding(onboardingServices(*appServices, shell));
    ASSERT_TRUE(test::waitUntil([&] { return BottomSheet::openOver(&shell) != nullptr; }));
    BottomSheet* sheet = BottomSheet::openOver(&shell);
    EXPECT_EQ(sheet->findChild<QTextEdit*>(QStringLiteral("releaseNotesText"))->toPlainText(),
              u"Faster sync");
    EXPECT_EQ(value("seen_build"), QString::number(build)) << "stored before the notes are fetched";
    EXPECT_FALSE(run.isFinished()) << "the run lasts until the sheet closes";
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("filledButton")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return run.isFinished(); }));

    // The second run has to leave this count unchanged, which shows that it did not even ask the
    // server.
    const int fetches = server.requestCount("/app/version/");
    test::await(maybeShowOnboarding(onboardingServices(*appServices, shell)));
    EXPECT_EQ(server.requestCount("/app/version/"), fetches) << "a build's notes show once";
    EXPECT_EQ(BottomSheet::openOver(&shell), nullptr);
}

TEST_F(FrameReleaseNotesTest, AFirstRunRemembersTheRunningBuild)
{
    AppShell shell(*appServices);
    shell.resize(900, 700);
    shell.show();
    auto services = onboardingServices(*appServices, shell);
    // Replaces the real intro with an immediate no, since the await below would otherwise wait for
    // someone to answer the dialog. The other services stay as the application builds them.
    services.showIntro = [] { return QtFuture::makeReadyFuture(false); };
    test::await(maybeShowOnboarding(services));
    EXPECT_EQ(value("onboarded"), u"1");
    // With the running build stored, the next start of the same build finds nothing new to show.
    EXPECT_EQ(value("seen_build"), QString::number(update::runningBuild()));
}

} // namespace
} // namespace tavrik::ui
