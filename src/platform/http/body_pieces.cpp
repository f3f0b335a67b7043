/*
 * Collects a body piece by piece and joins the pieces only when it is taken, with a running total
 * of their sizes.
 */
#include "platform/http/body_pieces.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace tavrik::http {

void BodyPieces::append(QByteArray piece)
{
    m_size += piece.size();
    m_pieces.push_back(std::move(piece));
}

void BodyPieces::clear()
{
    m_pieces.clear();
    m_size = 0;
}

QFuture<QByteArray> BodyPieces::take(QThreadPool& pool)
{
    // Both members are emptied before the join starts; the task owns its pieces, so new ones can
    // be appended meanwhile.
    std::vector<QByteArray> pieces = std::exchange(m_pieces, {});
    const qint64 size = std::exchange(m_size, 0);
    if (pieces.size() <= 1)
        return QtFuture::makeReadyFuture(pieces.empty() ? QByteArray() : std::move(pieces.front()));
    return QtConcurrent::run(&pool, [pieces = std::move(pieces), size] {
        QByteArray body;
        // One allocation for the total: pieces of 4 and 6 bytes reserve 10.
        body.reserve(size);
        for (const QByteArray& piece : pieces)
            body += piece;
        return body;
    });
}

} // namespace tavrik::http
