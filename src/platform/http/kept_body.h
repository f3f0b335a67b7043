#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QIODevice>
#include <QString>

#include <memory>

namespace tavrik::http {

// An answer's body kept out of the way until it is read: on disk in a file of its own, removed with the
// last holder, or, for a body already in memory, as its bytes. Read as a stream on whichever thread
// opens it, so that an answer of hundreds of megabytes is never held whole.
class KeptBody {
public:
    static std::shared_ptr<const KeptBody> inFile(QString path);
    static std::shared_ptr<const KeptBody> inMemory(QByteArray bytes);
    ~KeptBody();
    KeptBody(const KeptBody&) = delete;
    KeptBody& operator=(const KeptBody&) = delete;

    // A device open for reading; throws std::runtime_error when the file cannot be opened.
    std::unique_ptr<QIODevice> open() const;
    qint64 size() const;

private:
    KeptBody(QString path, QByteArray bytes);

    QString m_path;
    QByteArray m_bytes;
};

// Removes the user's own files matching a pattern that nothing has written to for an hour: the answers
// of a program killed while it received or read them, which no one would remove otherwise.
void removeAbandonedBodies(const QDir& folder, const QString& namePattern, const QDateTime& now);

} // namespace tavrik::http
