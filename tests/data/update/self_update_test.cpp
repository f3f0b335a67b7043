#include "archive_builder.h"
#include "async.h"
#include "test_server/test_server.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tavrik::update {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

// A copy of a small program in a folder of its own checks the local server, downloads the archive
// that the test built, checks and unpacks it, ends, and is replaced and started again by the helper.
TEST(SelfUpdate, AProgramCopyUpdatesItselfFromTheServerAndStartsAgain)
{
    QTemporaryDir root;
    testserver::TestServer server;
    server.start();

    const QByteArray probe = readFile(QStringLiteral(TAVRIK_UPDATE_PROBE));
    const QByteArray helper = readFile(QStringLiteral(TAVRIK_UPDATE_HELPER));
    ASSERT_FALSE(probe.isEmpty());
    ASSERT_FALSE(helper.isEmpty());
    const auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString program = root.filePath("program");
    QDir().mkpath(program);
    writeFile(program + "/tavrik", probe, executable);
    writeFile(program + "/tavrik-update-helper", helper, executable);
    writeFile(program + "/build.txt", "1");
    writeFile(program + "/old-only.txt", "kept");

    const QByteArray archive = test::zipArchive({{"tavrik-2.0/", {}, test::ArchiveEntry::Kind::Folder},
                                                 {"tavrik-2.0/tavrik", probe, {}, {}, 0755},
                                                 {"tavrik-2.0/tavrik-update-helper", helper, {}, {}, 0755},
                                                 {"tavrik-2.0/build.txt", "2"}});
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

    ASSERT_TRUE(test::waitUntil([&] { return !readFile(program + "/ran.txt").isEmpty(); }, 30000))
        << "the helper never started the program again";
    EXPECT_EQ(readFile(program + "/ran.txt"), "2");
    EXPECT_EQ(readFile(program + "/tavrik"), probe);
    EXPECT_EQ(readFile(program + "/old-only.txt"), "kept");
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
    writeFile(program + "/build.txt", "2");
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
