#pragma once

#include <QByteArray>
#include <QFuture>
#include <QThreadPool>

#include <vector>

namespace tavrik::http {

// An answer's body as it arrives, kept in its pieces: growing one buffer would copy all that came before
// on the thread that receives, again and again, and an answer without a length can be hundreds of
// megabytes.
class BodyPieces {
public:
    void append(QByteArray piece);
    qint64 size() const { return m_size; }
    void clear();

    // The whole body; the pieces are put together on a thread of the pool, so the thread that received
    // them never copies the answer. A body of one piece is handed on as it is. Leaves this empty.
    QFuture<QByteArray> take(QThreadPool& pool = *QThreadPool::globalInstance());

private:
    std::vector<QByteArray> m_pieces;
    qint64 m_size = 0;
};

} // namespace tavrik::http
