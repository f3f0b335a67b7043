#include "test_files.h"

#include "data/update/program_folder.h"
#include "data/update/update_error.h"
#include "data/update/update_installer.h"
#include "platform/http/http_error.h"

#include "archive_builder.h"
#include "async.h"
#include "test_server/test_server.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace tavrik::update {
namespace {

using test::ArchiveEntry;

QString digestOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Bytes that do not compress, so the archive is as large as its contents.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->generate());
    return bytes;
}

// Installs into a program folder of its own; every test here fails before the helper would start,
// so the folder must stay exactly as it was.
class UpdateInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.start();
        ASSERT_TRUE(test::writeFile(programPath(), "old program"));
        place = {.programPath = programPath(),
                 .helperPath = QStringLiteral(TAVRIK_UPDATE_HELPER),
                 .tempRoot = root.filePath("tmp"),
                 .processId = QCoreApplication::applicationPid(),
                 .quit = [this] { ++quits; }};
    }
    void TearDown() override { server.stop(); }

    QString programPath() const { return root.filePath("program/tavrik"); }

    AppUpdate offer(const QByteArray& archive, bool sendsLength = true)
    {
        const std::string url = server.offerDownload("tavrik.zip", archive.toStdString(), sendsLength);
        return {"2.0", 2, "", QString::fromStdString(url), digestOf(archive)};
    }

    // The failure's text, or "<installed>" when it did not fail.
    QString failureOf(const AppUpdate& update)
    {
        auto future = installUpdate(
            update, place, [this](double f) { progress.push_back(f); }, &context);
        EXPECT_TRUE(test::waitUntil([&] { return future.isFinished(); }));
        try {
            future.waitForFinished();
            return QStringLiteral("<installed>");
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    }

    QTemporaryDir root;
    testserver::TestServer server;
    InstallPlace place;
    QObject context;
    std::vector<double> progress;
    int quits = 0;
};

TEST_F(UpdateInstallerTest, RefusedBeforeAnyDownload)
{
    const AppUpdate good = offer(test::zipArchive({{"tavrik", "new"}}));
    struct Case {
        const char* name;
        std::function<void(AppUpdate&, InstallPlace&)> change;
        const char* message;
    };
    const std::vector<Case> cases{
        {"no digest", [](AppUpdate& u, InstallPlace&) { u.sha256.clear(); },
         "The update has no SHA-256 digest, so it was not installed."},
        {"plain http to another computer",
         [](AppUpdate& u, InstallPlace&) { u.zipUrl = "http://example.com/tavrik.zip"; },
         "The update's address must be an https address."},
        {"installed by the package manager",
         [](AppUpdate&, InstallPlace& p) { p.programPath = "/usr/bin/tavrik"; },
         "This copy was installed by the system's package manager: updates come from there."},
        // Not even the superuser can make a file there.
        {"program folder not writable",
         [](AppUpdate&, InstallPlace& p) { p.programPath = "/proc/self/fdinfo/tavrik"; },
         "The program folder /proc/self/fdinfo is not writable, so the update cannot replace it."},
    };
    for (const Case& c : cases) {
        AppUpdate update = good;
        const InstallPlace kept = place;
        c.change(update, place);
        EXPECT_EQ(failureOf(update), c.message) << c.name;
        place = kept;
    }
    EXPECT_EQ(server.requestCount("/downloads/tavrik.zip"), 0);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(test::readFile(programPath()), "old program");
}

TEST_F(UpdateInstallerTest, ACorruptDownloadIsRefusedAfterReportingItsProgress)
{
    AppUpdate update = offer(test::zipArchive({{"tavrik", randomBytes(300'000)}}));
    update.sha256 = digestOf("something else");
    EXPECT_EQ(failureOf(update), "The downloaded update is corrupt (checksum mismatch).");
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(test::readFile(programPath()), "old program");
    EXPECT_EQ(quits, 0);
}

TEST_F(UpdateInstallerTest, ADigestInCapitalsMatchesAndADownloadWithoutSizeReportsNoProgress)
{
    // The archive holds no program, so the install stops after the digest and the unpacking passed.
    AppUpdate update = offer(test::zipArchive({{"readme.txt", randomBytes(200'000)}}), false);
    update.sha256 = update.sha256.toUpper();
    EXPECT_EQ(failureOf(update), "The update holds no program named tavrik.");
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(test::readFile(workFolderOf(place.tempRoot, 2) + "/unpacked/readme.txt").size(), 200'000);
}

TEST_F(UpdateInstallerTest, EachAttemptStartsFromAFreshWorkFolderAndDownloadErrorsReachTheCaller)
{
    ASSERT_TRUE(test::writeFile(workFolderOf(place.tempRoot, 2) + "/stale.txt", "left over"));
    AppUpdate update = offer(test::zipArchive({{"tavrik", "new"}}));
    update.zipUrl = QString::fromStdString(server.origin() + "/downloads/missing.zip");
    EXPECT_TRUE(failureOf(update).contains("404")) << failureOf(update).toStdString();
    EXPECT_FALSE(QFileInfo::exists(workFolderOf(place.tempRoot, 2) + "/stale.txt"));
    EXPECT_TRUE(QFileInfo(workFolderOf(place.tempRoot, 2)).isDir());
}

TEST(SourceFolder, TheProgramAtTheRootOrInTheOnlyTopFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(test::writeFile(root.filePath("flat/tavrik"), "p"));
    ASSERT_TRUE(test::writeFile(root.filePath("nested/tavrik-2.0/tavrik"), "p"));
    ASSERT_TRUE(test::writeFile(root.filePath("empty/readme"), "r"));
    ASSERT_TRUE(test::writeFile(root.filePath("two/a/tavrik"), "p"));
    ASSERT_TRUE(test::writeFile(root.filePath("two/b/tavrik"), "p"));
    EXPECT_EQ(sourceFolderOf(root.filePath("flat"), "tavrik"), root.filePath("flat"));
    EXPECT_EQ(sourceFolderOf(root.filePath("nested"), "tavrik"), root.filePath("nested/tavrik-2.0"));
    EXPECT_EQ(sourceFolderOf(root.filePath("empty"), "tavrik"), QString());
    EXPECT_EQ(sourceFolderOf(root.filePath("two"), "tavrik"), QString());
}

TEST(PackagedCopy, OnlyAProgramFolderInsideUsr)
{
    EXPECT_TRUE(isPackagedCopy("/usr/bin"));
    EXPECT_TRUE(isPackagedCopy("/usr/local/lib/tavrik"));
    EXPECT_FALSE(isPackagedCopy("/usrx/bin"));
    EXPECT_FALSE(isPackagedCopy(QDir::tempPath()));
}

} // namespace
} // namespace tavrik::update
