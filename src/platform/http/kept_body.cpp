/*
 * Keeps a body as a file path or as bytes and reads it back as a stream. An empty path marks the
 * form in memory, and open(), size() and the destructor all go by it. removeAbandonedBodies()
 * clears old files whose holder never reached its destructor.
 */
#include "platform/http/kept_body.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <unistd.h>

namespace tavrik::http {

KeptBody::KeptBody(QString path, QByteArray bytes)
    : m_path(std::move(path))
    , m_bytes(std::move(bytes))
{
}

std::shared_ptr<const KeptBody> KeptBody::inFile(QString path)
{
    return std::shared_ptr<const KeptBody>(new KeptBody(std::move(path), {}));
}

std::shared_ptr<const KeptBody> KeptBody::inMemory(QByteArray bytes)
{
    return std::shared_ptr<const KeptBody>(new KeptBody({}, std::move(bytes)));
}

KeptBody::~KeptBody()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

std::unique_ptr<QIODevice> KeptBody::open() const
{
    std::unique_ptr<QIODevice> device;
    if (m_path.isEmpty()) {
        auto buffer = std::make_unique<QBuffer>();
        // The buffer shares the bytes without copying them and keeps them alive even after this
        // object is gone.
        buffer->setData(m_bytes);
        device = std::move(buffer);
    } else {
        device = std::make_unique<QFile>(m_path);
    }
    if (!device->open(QIODevice::ReadOnly))
        throw std::runtime_error("The server's answer could not be read again: " +
                                 device->errorString().toStdString());
    return device;
}

qint64 KeptBody::size() const
{
    return m_path.isEmpty() ? m_bytes.size() : QFileInfo(m_path).size();
}

void removeAbandonedBodies(const QDir& folder, const QString& namePattern, const QDateTime& now)
{
    constexpr qint64 abandonedAfterSeconds = 60 * 60;
    const QFileInfoList files =
        folder.entryInfoList({namePattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        // Strictly more than an hour: a file 3600 seconds old stays, one of 3601 goes, and a
        // modification time in the future counts as negative and stays.
        if (file.ownerId() == ::getuid() && file.lastModified().secsTo(now) > abandonedAfterSeconds)
            QFile::remove(file.filePath());
    }
}

} // namespace tavrik::http
