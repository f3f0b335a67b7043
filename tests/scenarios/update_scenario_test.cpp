#include "../data/update/program_copy.h"
#include "async.h"
#include "test_server/test_server.h"

#include "data/update/update_check.h"
#include "data/update/update_installer.h"
#include "features/updates/update_banner.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(test::writeFile(folder + "/notes-of-the-user.txt", "kept"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("tmp"))));

    const QByteArray archive = copy->nextRelease();
    const std::string digest =
        QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toUpper().toStdString();
    // First the server hands out a damaged archive under the announced address.
    QByteArray damaged = archive;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
    const std::string url = server.offerDownload("tavrik-2.0.zip", damaged.toStdString());
    server.setAppVersion({{"version", "2.0"},
                          {"build", 2},
                          {"notes", "Faster sync"},
                          {"windows", {{"url", url}, {"sha256", digest}}}});

    // The running copy, which the helper waits for; the installer ends it.
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("120")});
    ASSERT_TRUE(running.waitForStarted());
    bool quit = false;
    update::InstallPlace place{.programPath = folder + "/tavrik",
                               .helperPath = folder + "/tavrik-update-helper",
                               .tempRoot = root.filePath(QStringLiteral("tmp")),
                               .processId = running.processId(),
                               .quit = [&] {
                                   quit = true;
                                   running.kill();
                               }};
    std::vector<double> reported;
    QWidget host;
    auto* banner = new UpdateBanner(
        update::checkForUpdate(QUrl(QString::fromStdString(server.apiBase())), 1, &host),
        [&](const update::AppUpdate& found, update::ProgressCallback progress) {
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
    EXPECT_EQ(banner->progress(), std::optional<double>(0.0)) << "the bar turns indeterminate at once";
    EXPECT_FALSE(button->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return !visibleText(*banner, "updateError").isEmpty(); }, 30000));
    EXPECT_EQ(visibleText(*banner, "updateError"), u"The downloaded update is corrupt (checksum mismatch).");
    EXPECT_TRUE(button->isVisible()) << "the button is back for another attempt";
    EXPECT_FALSE(quit);
    EXPECT_EQ(test::readFile(folder + "/build.txt"), "1") << "the program folder is untouched";

    server.offerDownload("tavrik-2.0.zip", archive.toStdString());
    reported.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(visibleText(*banner, "updateError").isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return quit; }, 30000))
        << visibleText(*banner, "updateError").toStdString();
    ASSERT_FALSE(reported.empty());
    EXPECT_DOUBLE_EQ(reported.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(banner->findChild<QProgressBar*>()->value(), banner->findChild<QProgressBar*>()->maximum());

    ASSERT_TRUE(test::waitUntil([&] { return !test::readFile(folder + "/ran.txt").isEmpty(); }, 30000))
        << "the helper never started the program again";
    EXPECT_EQ(test::readFile(folder + "/ran.txt"), "2") << "the new build runs";
    EXPECT_EQ(test::readFile(folder + "/build.txt"), "2");
    EXPECT_EQ(test::readFile(folder + "/notes-of-the-user.txt"), "kept");
    EXPECT_EQ(server.requestCount("/downloads/tavrik-2.0.zip"), 2);
    server.stop();
}

} // namespace
} // namespace tavrik::ui
