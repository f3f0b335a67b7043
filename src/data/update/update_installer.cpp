#include "data/update/update_installer.h"

#include "data/update/archive_unpacker.h"
#include "data/update/program_folder.h"
#include "data/update/update_error.h"
#include "platform/continue_on.h"
#include "platform/http/http_client.h"
#include "platform/http/url_rules.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QSaveFile>

namespace tavrik::update {

namespace {

// A download may take long: only a stalled one times out.
constexpr std::chrono::seconds downloadReceiveTimeout{60};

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

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("Could not write %1").arg(path));
}

QString prepareWorkFolder(const QString& tempRoot, qint64 build)
{
    QDir work(workFolderOf(tempRoot, build));
    if (work.exists() && !work.removeRecursively())
        fail(QStringLiteral("Could not clear %1").arg(work.path()));
    if (!QDir().mkpath(work.path()))
        fail(QStringLiteral("Could not make %1").arg(work.path()));
    return work.path();
}

// The helper runs from the work folder, so replacing the program folder never touches its own file.
void handOver(const QString& work, const InstallPlace& place)
{
    const QString unpacked = QDir(work).filePath(QStringLiteral("unpacked"));
    const QString programName = QFileInfo(place.programPath).fileName();
    const QString source = sourceFolderOf(unpacked, programName);
    if (source.isEmpty())
        fail(QStringLiteral("The update holds no program named %1.").arg(programName));
    const QString helper = QDir(work).filePath(QString::fromLatin1(helperFileName));
    if (!QFile::copy(place.helperPath, helper) ||
        !QFile::setPermissions(helper, QFileInfo(place.helperPath).permissions()))
        fail(QStringLiteral("Could not prepare the update helper in %1").arg(work));
    const QStringList arguments{QString::number(place.processId), source,
                                QFileInfo(place.programPath).absolutePath(),
                                QFileInfo(place.programPath).absoluteFilePath()};
    if (!QProcess::startDetached(helper, arguments, work))
        fail(QStringLiteral("Could not start the update helper."));
}

void finishInstall(const QByteArray& archive, const AppUpdate& update, const InstallPlace& place,
                   const QString& work)
{
    const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
    if (QString::fromLatin1(digest) != update.sha256.trimmed().toLower())
        fail(QStringLiteral("The downloaded update is corrupt (checksum mismatch)."));
    const QString zip = QDir(work).filePath(QStringLiteral("update.zip"));
    writeFile(zip, archive);
    unpackArchive(zip, QDir(work).filePath(QStringLiteral("unpacked")));
    handOver(work, place);
}

} // namespace

InstallPlace InstallPlace::ofRunningProgram()
{
    const QString program = QCoreApplication::applicationFilePath();
    return {.programPath = program,
            .helperPath =
                QDir(QFileInfo(program).absolutePath()).filePath(QString::fromLatin1(helperFileName)),
            .tempRoot = QDir::tempPath(),
            .processId = QCoreApplication::applicationPid(),
            .quit = [] { QCoreApplication::exit(0); }};
}

QString workFolderOf(const QString& tempRoot, qint64 build)
{
    return QDir(tempRoot).filePath(QStringLiteral("tavrik-update-%1").arg(build));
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
        work = prepareWorkFolder(place.tempRoot, update.build);
    } catch (...) {
        failWith(std::current_exception());
        return promise->future();
    }

    // Freed on a later turn: deleting a client inside its own request's continuation deadlocks.
    auto* client = new http::HttpClient(http::HttpClient::Options{.timers = timers}, context);
    http::HttpRequest request;
    request.path = update.zipUrl;
    request.timeouts.receive = downloadReceiveTimeout;
    // The last report of a download of unknown size makes its total up from what arrived, so that one
    // counts only when the server sent the size; reports along the way carry the size or -1.
    request.onProgress = [progress](qint64 received, qint64 total) {
        if (total > 0 && received < total && progress)
            progress(static_cast<double>(received) / static_cast<double>(total));
    };
    continueOn(
        context, client->send(request),
        [promise, client, update, place, work, progress](const http::HttpResponse& response) {
            client->deleteLater();
            if (!response.header("Content-Length").isEmpty() && progress)
                progress(1.0);
            finishInstall(response.body, update, place, work);
            promise->finish();
            if (place.quit)
                place.quit();
        },
        [client, failWith](const std::exception_ptr& error) {
            client->deleteLater();
            failWith(error);
        });
    return promise->future();
}

} // namespace tavrik::update
