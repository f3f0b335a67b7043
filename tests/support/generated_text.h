#pragma once

#include <QIODevice>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace tavrik::test {

// The bytes the heap holds in use now.
inline size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// A text of any length made as it is read, never held: a head, a piece repeated, and a tail. It notes the
// most heap in use at each read, so a reader can be shown to build nothing of what it passes over.
class GeneratedText final : public QIODevice {
public:
    GeneratedText(std::string head, std::string piece, qint64 repeats, std::string tail)
        : m_head(std::move(head))
        , m_piece(std::move(piece))
        , m_fillBytes(qint64(m_piece.size()) * repeats)
        , m_tail(std::move(tail))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    size_t mostHeapInUse() const { return m_mostHeap; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        m_mostHeap = std::max(m_mostHeap, heapInUse());
        const qint64 head = qint64(m_head.size());
        const qint64 total = head + m_fillBytes + qint64(m_tail.size());
        const qint64 count = std::min(maxSize, total - m_at);
        for (qint64 i = 0; i < count;) {
            const qint64 at = m_at + i;
            qint64 run = 0;
            if (at < head) {
                run = std::min(count - i, head - at);
                std::memcpy(data + i, m_head.data() + at, size_t(run));
            } else if (at < head + m_fillBytes) {
                const qint64 inPiece = (at - head) % qint64(m_piece.size());
                run = std::min({count - i, head + m_fillBytes - at, qint64(m_piece.size()) - inPiece});
                std::memcpy(data + i, m_piece.data() + inPiece, size_t(run));
            } else {
                run = count - i;
                std::memcpy(data + i, m_tail.data() + (at - head - m_fillBytes), size_t(run));
            }
            i += run;
        }
        m_at += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::string m_head;
    std::string m_piece;
    qint64 m_fillBytes;
    std::string m_tail;
    qint64 m_at = 0;
    size_t m_mostHeap = 0;
};

} // namespace tavrik::test
