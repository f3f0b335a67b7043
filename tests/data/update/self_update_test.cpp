#include "async.h"
#include "program_copy.h"
#include "test_server/test_server.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tavrik::update {
namespace {

// A copy of a small program in a folder of its own checks the local server, downloads the archive
// that the test built, checks and unpacks it, ends, and is replaced and started again by the helper.
TEST(SelfUpdate, AProgramCopyUpdatesItselfFromTheServerAndStartsAgain)
{
    QTemporaryDir root;
    testserver::TestServer server;
    server.start();

    const auto copy = test::ProgramCopy::placeIn(root.filePath("program"));
    ASSERT_TRUE(copy);
    const QString& program = copy->folder;
    ASSERT_TRUE(test::writeFile(program + "/old-only.txt", "kept"));

    const QByteArray archive = copy->nextRelease();
    const std::string url = server.offerDownload("tavrik-2.0.zip", archive.toStdString());
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    server.setAppVersion(
        {{"version", "2.0"}, {"build", 2}, {"windows", {{"url", url}, {"sha256", digest.toStdString()}}}});

    QDir().mkpath(root.filePath("tmp"));
    QProcess run;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", root.filePath("tmp"));
    run.setProcessEnvironment(environment);
    run.start(program + "/tavrik", {"--update", QString::fromStdString(server.apiBase())});
    ASSERT_TRUE(test::waitUntil([&] { return run.state() == QProcess::NotRunning; }, 30000));
    const QString output = QString::fromUtf8(run.readAllStandardOutput());
    ASSERT_EQ(run.exitCode(), 0) << output.toStdString() << run.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("progress 1.000")) << output.toStdString();

    ASSERT_TRUE(test::waitUntil([&] { return !test::readFile(program + "/ran.txt").isEmpty(); }, 30000))
        << "the helper never started the program again";
    EXPECT_EQ(test::readFile(program + "/ran.txt"), "2");
    EXPECT_EQ(test::readFile(program + "/tavrik"), copy->program);
    EXPECT_EQ(test::readFile(program + "/old-only.txt"), "kept");
    server.stop();
}

TEST(SelfUpdate, AProgramThatIsUpToDateInstallsNothing)
{
    QTemporaryDir root;
    testserver::TestServer server;
    server.start();
    const QString program = root.filePath("program");
    QDir().mkpath(program);
    QFile::copy(QStringLiteral(TAVRIK_UPDATE_PROBE), program + "/tavrik");
    ASSERT_TRUE(test::writeFile(program + "/build.txt", "2"));
    server.setAppVersion({{"build", 2}, {"windows", {{"url", server.origin() + "/downloads/x.zip"}}}});

    QProcess run;
    run.start(program + "/tavrik", {"--update", QString::fromStdString(server.apiBase())});
    ASSERT_TRUE(test::waitUntil([&] { return run.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(run.exitCode(), 3) << run.readAllStandardOutput().toStdString();
    EXPECT_EQ(server.requestCount("/downloads/x.zip"), 0);
    server.stop();
}

} // namespace
} // namespace tavrik::update
