/*
 * Loads an update folder into the test server: the version record is read and checked first, then
 * the files are offered for download, and the record is set last. Errors travel back as text, with
 * an empty string for success.
 */
#include "test_server/update_offer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <regex>

namespace tavrik::testserver {

namespace {

QString readWhole(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    bytes = file.readAll();
    return {};
}

} // namespace

QString offerUpdatesFrom(TestServer& server, const QString& folder)
{
    const QDir updates(folder);
    const QString recordPath = updates.filePath(QStringLiteral("version.json"));
    if (!QFileInfo::exists(recordPath))
        return {};
    QByteArray text;
    if (QString error = readWhole(recordPath, text); !error.isEmpty())
        return error;
    // With exceptions off, malformed text yields a discarded value, which the object test refuses
    // along with arrays and plain values.
    const Json record = Json::parse(text.toStdString(), nullptr, false);
    if (!record.is_object())
        return QStringLiteral("%1 holds no JSON object").arg(recordPath);
    // The names that the download route serves.
    const std::regex servable("[A-Za-z0-9._-]+");
    for (const QFileInfo& file : updates.entryInfoList(QDir::Files | QDir::Hidden)) {
        // A name with other characters, such as a space, is skipped without an error.
        if (file.fileName() == QLatin1String("version.json") ||
            !std::regex_match(file.fileName().toStdString(), servable))
            continue;
        QByteArray bytes;
        if (QString error = readWhole(file.filePath(), bytes); !error.isEmpty())
            return error;
        server.offerDownload(file.fileName().toStdString(), bytes.toStdString());
    }
    // Reached only when all the offered files were read, so a failed read leaves the server's
    // version record as it was.
    server.setAppVersion(record);
    return {};
}

} // namespace tavrik::testserver
