#include "data/update/update_installer.h"

#include "data/update/archive_unpacker.h"
#include "data/update/folder_links.h"
#include "data/update/program_folder.h"
#include "data/update/update_error.h"
#include "platform/continue_on.h"
#include "platform/http/http_client.h"
#include "platform/http/url_rules.h"
#include "platform/own_folder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tavrik::update {

namespace {

// A download may take long: a stall times out soon, the whole download only once even a slow line
// would have brought the largest archive.
constexpr std::chrono::seconds downloadReceiveTimeout{60};
constexpr std::chrono::hours downloadDeadline{1};
// Far above any program folder's archive; a larger answer is not an update.
constexpr qint64 maxArchiveBytes = qint64(2) * 1024 * 1024 * 1024;

[[noreturn]] void fail(const QString& message)
{
    throw UpdateError(message.toStdString());
}

// Everything that can be refused before a byte is downloaded.
void checkBeforeDownload(const AppUpdate& update, const InstallPlace& place)
{
    const QString programFolder = QFileInfo(place.programPath).absolutePath();
    if (isPackagedCopy(programFolder))
        fail(QString::fromLatin1(packagedCopyMessage));
    if (!isWritableFolder(programFolder))
        fail(QStringLiteral("The program folder %1 is not writable, so the update cannot replace it.")
                 .arg(programFolder));
    if (update.sha256.trimmed().isEmpty())
        fail(QStringLiteral("The update has no SHA-256 digest, so it was not installed."));
    const QUrl url(update.zipUrl);
    if (!url.isValid() || !http::isHttpUrl(url) || !http::isAllowedServerUrl(url))
        fail(QStringLiteral("The update's address must be an https address."));
    if (!QFileInfo(place.helperPath).isExecutable())
        fail(QStringLiteral("The update helper %1 is missing.").arg(place.helperPath));
}

// A folder of the user's own, made atomically (0700) under folders of theirs that nobody else may write
// in, from the cache folder down, so nobody else can hand this program a folder to unpack into or to run
// the helper from. Others may list the folder above: every work folder in it is closed to them.
QString makeWorkFolder(const InstallPlace& place)
{
    std::optional<HeldFolder> root;
    try {
        root.emplace(
            openOwnFolderWithin(place.cacheFolder, place.workRoot, OthersMay::list, MakeMissing::yes));
    } catch (const FolderError& error) {
        fail(QStringLiteral("Could not prepare the update: %1").arg(QString::fromUtf8(error.what())));
    }
    // Made through the folder just checked, whatever its name leads to by now.
    QByteArray pattern = QFile::encodeName(QDir(root->path()).filePath(QStringLiteral("update-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        fail(QStringLiteral("Could not make a folder in %1: %2")
                 .arg(place.workRoot, QString::fromLocal8Bit(std::strerror(errno))));
    return QDir(place.workRoot).filePath(QFileInfo(QFile::decodeName(pattern)).fileName());
}

// The archive once it is whole on disk: its digest is read from the file, never from memory.
QString checkedArchive(const QString& path, const QString& expectedDigest)
{
    QFile file(path);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file))
        fail(QStringLiteral("Could not read the update: %1").arg(file.errorString()));
    if (QString::fromLatin1(digest.result().toHex()) != expectedDigest.trimmed().toLower())
        fail(QStringLiteral("The downloaded update is corrupt (checksum mismatch)."));
    return path;
}

// A download that could not be written to disk (a full disk) says so in the update's own words.
std::exception_ptr withSavingReason(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateError&) {
        return error;
    } catch (const std::runtime_error& writeError) {
        return std::make_exception_ptr(UpdateError(QStringLiteral("Could not save the update: %1")
                                                       .arg(QString::fromUtf8(writeError.what()))
                                                       .toStdString()));
    } catch (...) {
        return error;
    }
}

// The helper runs from the work folder, so replacing the program folder never touches its own file.
void handOver(const QString& work, const InstallPlace& place)
{
    const QString unpacked = QDir(work).filePath(QStringLiteral("unpacked"));
    const QString programName = QFileInfo(place.programPath).fileName();
    const QString source = sourceFolderOf(unpacked, programName);
    if (source.isEmpty())
        fail(QStringLiteral("The update holds no program named %1.").arg(programName));
    checkLinksInside(source);
    const QString helper = QDir(work).filePath(QString::fromLatin1(helperFileName));
    if (!QFile::copy(place.helperPath, helper) ||
        !QFile::setPermissions(helper, QFileInfo(place.helperPath).permissions()))
        fail(QStringLiteral("Could not prepare the update helper in %1").arg(work));
    const QStringList arguments{QString::number(place.processId),
                                source,
                                QFileInfo(place.programPath).absolutePath(),
                                QFileInfo(place.programPath).absoluteFilePath(),
                                work,
                                place.cacheFolder};
    if (!QProcess::startDetached(helper, arguments, work))
        fail(QStringLiteral("Could not start the update helper."));
}

} // namespace

InstallPlace InstallPlace::ofRunningProgram()
{
    const QString program = QCoreApplication::applicationFilePath();
    return {.programPath = program,
            .helperPath =
                QDir(QFileInfo(program).absolutePath()).filePath(QString::fromLatin1(helperFileName)),
            .workRoot = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                            .filePath(QStringLiteral("updates")),
            .cacheFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
            .processId = QCoreApplication::applicationPid(),
            .quit = [] { QCoreApplication::exit(0); }};
}

QFuture<void> installUpdate(const AppUpdate& update, const InstallPlace& place, ProgressCallback progress,
                            QObject* context, TimerFactory* timers)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto failWith = [promise](const std::exception_ptr& error) {
        promise->setException(error);
        promise->finish();
    };
    QString work;
    try {
        checkBeforeDownload(update, place);
        work = makeWorkFolder(place);
    } catch (...) {
        if (!work.isEmpty())
            QDir(work).removeRecursively();
        failWith(std::current_exception());
        return promise->future();
    }

    // Freed on a later turn: deleting a client inside its own request's continuation deadlocks.
    auto* client = new http::HttpClient(http::HttpClient::Options{.timers = timers}, context);
    http::HttpRequest request;
    request.path = update.zipUrl;
    request.timeouts.receive = downloadReceiveTimeout;
    request.timeouts.total = downloadDeadline;
    // The last report of a download of unknown size makes its total up from what arrived, so that one
    // counts only when the server sent the size; reports along the way carry the size or -1.
    request.onProgress = [progress](qint64 received, qint64 total) {
        if (total > 0 && received < total && progress)
            progress(static_cast<double>(received) / static_cast<double>(total));
    };
    // Written to the work folder as it arrives, never held whole.
    const QString archivePath = QDir(work).filePath(QStringLiteral("update.zip"));
    request.saveTo = http::SaveTo{.path = archivePath, .maxBytes = maxArchiveBytes};
    continueOn(
        context, client->send(request),
        [promise, client, update, place, work, progress, archivePath](const http::HttpResponse& response) {
            client->deleteLater();
            if (!response.header("Content-Length").isEmpty() && progress)
                progress(1.0);
            const QString archive = checkedArchive(archivePath, update.sha256);
            unpackArchive(archive, QDir(work).filePath(QStringLiteral("unpacked")));
            handOver(work, place);
            promise->finish();
            if (place.quit)
                place.quit();
        },
        [client, failWith, work](const std::exception_ptr& error) {
            client->deleteLater();
            // Nothing of a refused update stays behind; the helper removes the folder after an install.
            QDir(work).removeRecursively();
            failWith(withSavingReason(error));
        });
    return promise->future();
}

} // namespace tavrik::update
