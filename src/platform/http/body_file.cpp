#include "platform/http/body_file.h"

#include <QSaveFile>

#include <stdexcept>

namespace tavrik::http {

struct BodyFile::Target {
    QString path;
    // Made on the worker, at the first piece; an uncommitted one takes its temporary file with it.
    std::unique_ptr<QSaveFile> file;

    QSaveFile& opened()
    {
        if (!file) {
            file = std::make_unique<QSaveFile>(path);
            if (!file->open(QIODevice::WriteOnly) ||
                !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                failed();
        }
        return *file;
    }

    [[noreturn]] void failed()
    {
        const QString reason = file ? file->errorString() : QString();
        file.reset();
        throw std::runtime_error(("cannot write " + path + QStringLiteral(": ") + reason).toStdString());
    }
};

BodyFile::BodyFile(QString path)
    : m_target(std::make_shared<Target>(Target{std::move(path), nullptr}))
    , m_written(QtFuture::makeReadyFuture())
{
}

BodyFile::~BodyFile()
{
    if (m_committed)
        return;
    // The temporary file goes with the last piece still being written, or at once.
    m_written.then(QtFuture::Launch::Async, [target = m_target] { target->file.reset(); });
}

void BodyFile::append(QByteArray piece)
{
    m_written = m_written.then(QtFuture::Launch::Async, [target = m_target, piece = std::move(piece)] {
        QSaveFile& file = target->opened();
        // Flushed at once: a small piece would otherwise wait in the file's buffer for the next, and a
        // failed write would show only then.
        if (file.write(piece) != piece.size() || !file.flush())
            target->failed();
    });
}

QFuture<void> BodyFile::commit()
{
    m_committed = true;
    return m_written.then(QtFuture::Launch::Async, [target = m_target] {
        QSaveFile& file = target->opened();
        if (!file.commit())
            target->failed();
        target->file.reset();
    });
}

} // namespace tavrik::http
