/*
 * Runs the updater from the banner down to the files on disk, against a local server and a program
 * folder made for the test. The server must offer the archive and announce its address and digest
 * before the banner is built, since the check starts there. A click on the banner's button hands
 * the update found to the installer, whose progress and errors come back to the banner, where the
 * tests read them. InstallPlace keeps the program, work and cache folders inside one temporary
 * directory and lets the test observe the request to quit.
 */
#include "../data/update/program_copy.h"
#include "async.h"
#include "test_server/test_server.h"

#include "data/update/update_check.h"
#include "data/update/update_installer.h"
#include "features/updates/update_banner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace tavrik::ui {
namespace {

// A missing label and a hidden one both read as empty text, so the tests see only what a user
// would see and can wait for an error by waiting for text.
QString visibleText(QWidget& banner, const char* name)
{
    auto* label = banner.findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisible() ? label->text() : QString();
}

// A copy of the program in a folder of its own, at build 1, sees build 2 on the local server through
// the banner: "Update & restart" downloads the archive the test built with its progress, refuses it
// while it does not match the record's digest, and then checks, unpacks and swaps it in; the helper
// starts the new program once the running one has ended.
TEST(UpdateScenario, ACopyOfTheProgramUpdatesItselfThroughTheBannerFromTheLocalServer)
{
    QTemporaryDir root;
    testserver::TestServer server;
    server.start();

    const auto copy = test::ProgramCopy::placeIn(root.filePath(QStringLiteral("Tavrik")));
    ASSERT_TRUE(copy);
    const QString& folder = copy->folder;
    // A file that belongs to no release; it must still be there after the swap.
    ASSERT_TRUE(test::writeFile(folder + "/notes-of-the-user.txt", "kept"));

    const QByteArray archive = copy->nextRelease();
    // The digest is announced in upper case here and in lower case in the other test, so the
    // comparison must not depend on case.
    const std::string digest =
        QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toUpper().toStdString();
    // First the server hands out a damaged archive under the announced address.
    QByteArray damaged = archive;
    // XOR with a value other than zero always changes the byte: 0x00 would become 0x5a. The length
    // stays the same, so only the digest gives the damage away.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
    const std::string url = server.offerDownload("tavrik-2.0.zip", damaged.toStdString());
    server.setAppVersion({{"version", "2.0"},
                          {"build", 2},
                          {"notes", "Faster sync"},
                          {"linux", {{"url", url}, {"sha256", digest}}}});

    // The running copy, which the helper waits for; the installer ends it.
    QProcess running;
    // The helper needs a real process to wait for. The waits before the quit add up to at most 70
    // seconds (10, 30 and 30), so a sleep of 120 is still running when the installer asks it to
    // end.
    running.start(QStringLiteral("sleep"), {QStringLiteral("120")});
    ASSERT_TRUE(running.waitForStarted());
    bool quit = false;
    update::InstallPlace place{.programPath = folder + "/tavrik",
                               .helperPath = folder + "/tavrik-update-helper",
                               .workRoot = root.filePath(QStringLiteral("cache/updates")),
                               .cacheFolder = root.filePath(QStringLiteral("cache")),
                               .processId = running.processId(),
                               .quit = [&] {
                                   quit = true;
                                   running.kill();
                               }};
    // The callbacks refer to these locals while the event loop runs. Locals are destroyed in
    // reverse order, so the host declared next goes first, taking the banner with it.
    std::vector<double> reported;
    QWidget host;
    // The host owns the banner as its parent. The 1 passed to the check is the running build,
    // which makes the announced build 2 newer.
    auto* banner = new UpdateBanner(
        update::checkForUpdate(QUrl(QString::fromStdString(server.apiBase())), 1, &host),
        [&](const update::AppUpdate& found, update::ProgressCallback progress) {
            // Called once for each press of the button, so a second attempt is a whole new
            // installation. Each fraction is recorded and then passed on, so the banner still
            // shows it; progress is captured by value because it is used after this call returns.
            return update::installUpdate(
                found, place,
                [&reported, progress](double fraction) {
                    reported.push_back(fraction);
                    progress(fraction);
                },
                &host);
        },
        false, &host);
    host.resize(420, 160);
    host.show();

    ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible(); }, 10000)) << "the check finds build 2";
    EXPECT_EQ(visibleText(*banner, "updateTitle"), u"Version 2.0 is available");
    auto* button = banner->findChild<QPushButton*>(QStringLiteral("textButton"));
    ASSERT_TRUE(button && button->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    // Read straight after the click with no wait between, so the banner must change while handling
    // the click and not at the first report from the download.
    EXPECT_EQ(banner->progress(), std::optional<double>(0.0)) << "the bar turns indeterminate at once";
    EXPECT_FALSE(button->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return !visibleText(*banner, "updateError").isEmpty(); }, 30000));
    EXPECT_EQ(visibleText(*banner, "updateError"), u"The downloaded update is corrupt (checksum mismatch).");
    EXPECT_TRUE(button->isVisible()) << "the button is back for another attempt";
    // A checksum mismatch must stop the update before anything is swapped in or the program is
    // asked to quit.
    EXPECT_FALSE(quit);
    EXPECT_EQ(test::readFile(folder + "/build.txt"), "1") << "the program folder is untouched";

    // The good bytes go out under the same name, so the announced address and digest stay valid
    // and the retry needs no new check.
    server.offerDownload("tavrik-2.0.zip", archive.toStdString());
    // Without this the first attempt's fractions would stand before those of the second, and the
    // drop back to a low value would fail the test for rising order below.
    reported.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(visibleText(*banner, "updateError").isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return quit; }, 30000))
        << visibleText(*banner, "updateError").toStdString();
    ASSERT_FALSE(reported.empty());
    EXPECT_DOUBLE_EQ(reported.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(banner->findChild<QProgressBar*>()->value(), banner->findChild<QProgressBar*>()->maximum());

    // The helper is a process of its own and acts only after the old program has ended, so the
    // file written by the restarted program has to be waited for.
    ASSERT_TRUE(test::waitUntil([&] { return !test::readFile(folder + "/ran.txt").isEmpty(); }, 30000))
        << "the helper never started the program again";
    EXPECT_EQ(test::readFile(folder + "/ran.txt"), "2") << "the new build runs";
    EXPECT_EQ(test::readFile(folder + "/build.txt"), "2");
    EXPECT_EQ(test::readFile(folder + "/notes-of-the-user.txt"), "kept");
    // One request for the damaged archive and one for the good one: nothing was fetched again
    // behind the user's back.
    EXPECT_EQ(server.requestCount("/downloads/tavrik-2.0.zip"), 2);
    server.stop();
}

// Archives whose links would lead out of the program folder once installed (one to an absolute path,
// one that climbs out of the folder that is copied), and one of a few kilobytes holding a sparse file of
// 2 GB. "Update & restart" refuses each with the reason, and neither the program folder nor anything
// outside it changes.
TEST(UpdateScenario, AnArchiveThatLeadsOutOfTheProgramFolderOrUnpacksTooLargeIsRefused)
{
    QTemporaryDir root;
    testserver::TestServer server;
    server.start();
    const auto copy = test::ProgramCopy::placeIn(root.filePath(QStringLiteral("Tavrik")));
    ASSERT_TRUE(copy);
    // The folder really exists, so both links have a target, and anything written through them
    // would show up in it.
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // Wraps one extra entry in an otherwise complete release, so that a refusal can come only from
    // that entry.
    const auto release = [&](test::ArchiveEntry link) {
        return test::zipArchive({{"tavrik-2.0/", {}, test::ArchiveEntry::Kind::Folder},
                                 {"tavrik-2.0/tavrik", copy->program, {}, {}, 0755},
                                 {"tavrik-2.0/build.txt", "2"},
                                 std::move(link)});
    };
    using Kind = test::ArchiveEntry::Kind;
    // The second link resolves differently by place. In the unpacked tree, tavrik-2.0/data leads
    // to a sibling of tavrik-2.0, still inside the unpacking folder; copied into Tavrik, it would
    // lead to the outside folder. Hence the two wordings. The third entry claims 2,000,000,000
    // bytes against a limit of 268,435,456 (256 MiB), and its tar is served under the .zip name.
    const std::vector<std::pair<QByteArray, QString>> archives{
        {release({"tavrik-2.0/lib", {}, Kind::Link, outside}),
         QStringLiteral("Could not unpack the update: the link \"tavrik-2.0/lib\" points outside the update "
                        "folder")},
        {release({"tavrik-2.0/data", {}, Kind::Link, "../outside"}),
         QStringLiteral("Could not unpack the update: the link \"data\" points outside the program folder")},
        {test::archiveOf({{"tavrik-2.0/tavrik", copy->program, {}, {}, 0755},
                          {"tavrik-2.0/data.bin", "data", Kind::File, {}, 0644, 2'000'000'000}},
                         test::ArchiveFormat::Tar),
         QStringLiteral(
             "Could not unpack the update: the entry \"tavrik-2.0/data.bin\" is larger than 256 MiB")},
    };

    bool quit = false;
    // The process id is the test's own, and quit only sets a flag, so an archive accepted by
    // mistake fails the check after the loop instead of ending the test.
    const update::InstallPlace place{.programPath = copy->folder + "/tavrik",
                                     .helperPath = copy->folder + "/tavrik-update-helper",
                                     .workRoot = root.filePath(QStringLiteral("cache/updates")),
                                     .cacheFolder = root.filePath(QStringLiteral("cache")),
                                     .processId = QCoreApplication::applicationPid(),
                                     .quit = [&] { quit = true; }};
    for (const auto& [archive, refusal] : archives) {
        const std::string url = server.offerDownload("tavrik-2.0.zip", archive.toStdString());
        // The digest matches the archive, so the checksum passes and the refusal has to come from
        // unpacking.
        const std::string digest =
            QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toStdString();
        server.setAppVersion(
            {{"version", "2.0"}, {"build", 2}, {"linux", {{"url", url}, {"sha256", digest}}}});
        // A new host and banner for each archive: the banner starts a fresh check against the
        // record just announced, and both are gone before the next round.
        QWidget host;
        auto* banner = new UpdateBanner(
            update::checkForUpdate(QUrl(QString::fromStdString(server.apiBase())), 1, &host),
            [&](const update::AppUpdate& found, update::ProgressCallback progress) {
                return update::installUpdate(found, place, std::move(progress), &host);
            },
            false, &host);
        host.show();
        ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible(); }, 10000));
        auto* button = banner->findChild<QPushButton*>(QStringLiteral("textButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !visibleText(*banner, "updateError").isEmpty(); }, 30000));
        EXPECT_EQ(visibleText(*banner, "updateError"), refusal);
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_FALSE(quit);
    EXPECT_EQ(test::readFile(copy->folder + "/build.txt"), "1");
    // Hidden entries are listed too, so a leftover with a dotted name would fail the comparison.
    // The names come sorted, as QDir does by default.
    EXPECT_EQ(QDir(copy->folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"build.txt", "tavrik", "tavrik-update-helper"}));
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("cache/updates"))).isEmpty())
        << "the work folders are gone";
    server.stop();
}

} // namespace
} // namespace tavrik::ui
