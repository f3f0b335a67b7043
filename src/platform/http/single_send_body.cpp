/*
 * Serves a list of byte arrays and files as one read-only device whose size is fixed at
 * construction. Both constructors settle m_size before they open the device. Each read walks the
 * pieces from the first to find the one under the current position, so no cursor is kept besides
 * the position of QIODevice. A read stops at the end of a piece, and the next call goes on with
 * the following one.
 */
#include "platform/http/single_send_body.h"

#include <cstring>

namespace tavrik::http {
namespace {

qint64 pieceSize(const SingleSendBody::Piece& piece)
{
    if (const auto* bytes = std::get_if<QByteArray>(&piece))
        return bytes->size();
    return std::get<std::unique_ptr<QFile>>(piece)->size();
}

} // namespace

SingleSendBody::SingleSendBody(std::vector<Piece> pieces, QObject* parent)
    : QIODevice(parent)
    , m_pieces(std::move(pieces))
{
    for (const Piece& piece : m_pieces)
        m_size += pieceSize(piece);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

SingleSendBody::SingleSendBody(const QByteArray& bytes, QObject* parent)
    : QIODevice(parent)
    , m_size(bytes.size())
{
    m_pieces.emplace_back(bytes);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool SingleSendBody::seek(qint64 position)
{
    // Only a seek to the place already reached succeeds: after 10 bytes seek(10) may pass, while
    // seek(0) and seek(20) are both refused.
    return position == pos() && QIODevice::seek(position);
}

qint64 SingleSendBody::readData(char* data, qint64 maxSize)
{
    qint64 start = 0;
    for (Piece& piece : m_pieces) {
        const qint64 length = pieceSize(piece);
        // With pieces of 5 and 8 bytes and pos() at 7, the second piece is read from offset 2, and
        // at most 6 bytes are given.
        const qint64 offset = pos() - start;
        start += length;
        // This passes over an empty piece too, as an offset of 0 is not below a length of 0.
        if (offset >= length)
            continue;
        const qint64 wanted = std::min(maxSize, length - offset);
        if (auto* bytes = std::get_if<QByteArray>(&piece)) {
            std::memcpy(data, bytes->constData() + offset, size_t(wanted));
            return wanted;
        }
        QFile& file = *std::get<std::unique_ptr<QFile>>(piece);
        // A file that shrank while it was sent would leave the body shorter than announced.
        if (!file.seek(offset))
            return -1;
        const qint64 read = file.read(data, wanted);
        return read > 0 ? read : -1;
    }
    return 0;
}

qint64 SingleSendBody::writeData(const char*, qint64)
{
    return -1;
}

} // namespace tavrik::http
