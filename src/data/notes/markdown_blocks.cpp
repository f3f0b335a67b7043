#include "markdown_blocks.h"

#include "data/notes/markdown_patterns.h"

#include <algorithm>
#include <optional>

namespace tavrik::notes {

namespace {

struct Span {
    qsizetype start;
    qsizetype end;
};

class BlockSplitter {
public:
    BlockSplitter(const QString& text, qsizetype maxChars)
        : m_text(text)
        , m_maxChars(std::max<qsizetype>(maxChars, 2))
    {
    }

    QList<MarkdownBlock> split()
    {
        qsizetype lineStart = 0;
        while (true) {
            const qsizetype newline = m_text.indexOf(QLatin1Char('\n'), lineStart);
            const qsizetype lineEnd = newline < 0 ? m_text.size() : newline;
            takeLine(lineStart, lineEnd);
            if (newline < 0)
                break;
            lineStart = newline + 1;
        }
        closePending();
        return m_blocks;
    }

private:
    void takeLine(qsizetype start, qsizetype end)
    {
        const QStringView line = QStringView(m_text).sliced(start, end - start);
        const QStringView trimmed = patterns::trimmedWhitespace(line);

        if (!m_fence.isEmpty()) {
            m_pending->end = end;
            if (trimmed.startsWith(m_fence) && isOnly(trimmed, m_fence.front())) {
                closePending();
                m_fence.clear();
            }
            return;
        }
        if (const auto fence = patterns::fenceRe().match(line); fence.hasMatch()) {
            closePending();
            m_fence = fence.captured(1);
            m_pending = Span{start, end};
            return;
        }
        if (trimmed.isEmpty()) {
            closePending();
            return;
        }
        if (patterns::headingRe().match(line).hasMatch() || patterns::hrRe().match(line).hasMatch()) {
            closePending();
            append(start, end);
            return;
        }
        if (patterns::listItemRe().match(line).hasMatch()) {
            closePending();
            m_pending = Span{start, end};
            return;
        }
        if (m_pending)
            m_pending->end = end;
        else
            m_pending = Span{start, end};
    }

    // A closing fence holds nothing but the fence character once whitespace is set aside, so four
    // backticks close three but "``` text" does not.
    static bool isOnly(QStringView trimmed, QChar fenceChar)
    {
        QString rest = trimmed.toString();
        rest.remove(fenceChar);
        return patterns::trimmedWhitespace(rest).isEmpty();
    }

    void closePending()
    {
        if (m_pending)
            append(m_pending->start, m_pending->end, !m_fence.isEmpty());
        m_pending.reset();
    }

    void append(qsizetype start, qsizetype end, bool code = false)
    {
        auto continues = MarkdownBlock::Continues::no;
        while (end - start > m_maxChars) {
            const Span piece = cutFrom(start, end);
            m_blocks.append(
                MarkdownBlock{start, piece.start, m_text.sliced(start, piece.start - start), continues});
            start = piece.end;
            continues = code ? MarkdownBlock::Continues::code : MarkdownBlock::Continues::text;
        }
        if (start < end)
            m_blocks.append(MarkdownBlock{start, end, m_text.sliced(start, end - start), continues});
    }

    // Where a piece starting at start ends (span.start) and the next begins (span.end): at a line end in
    // the second half of the allowed length, else at a run of white space there (which belongs to
    // neither piece), else at the length itself, never between the halves of a surrogate pair. Among
    // several, the one after the words with the largest hash: chosen by the text rather than by where
    // the piece began, so that an edit seldom moves the cuts after it and the pieces there stay as they
    // were.
    Span cutFrom(qsizetype start, qsizetype end) const
    {
        const qsizetype limit = start + m_maxChars;
        std::optional<Span> best;
        bool bestAtLine = false;
        size_t bestScore = 0;
        for (qsizetype at = start + m_maxChars / 2; at < limit; ++at) {
            if (!patterns::isWhitespace(m_text[at]) || patterns::isWhitespace(m_text[at - 1]))
                continue;
            const bool atLine = m_text[at] == u'\n';
            if (bestAtLine && !atLine)
                continue;
            const qsizetype from = std::max(start, at - 8);
            const size_t score = qHash(QStringView(m_text).sliced(from, at - from));
            if (best && atLine == bestAtLine && score <= bestScore)
                continue;
            qsizetype next = at + 1;
            while (!atLine && next < end && patterns::isWhitespace(m_text[next]))
                ++next;
            best = Span{at, next};
            bestAtLine = atLine;
            bestScore = score;
        }
        if (best)
            return *best;
        const qsizetype cut = m_text[limit - 1].isHighSurrogate() ? limit - 1 : limit;
        return {cut, cut};
    }

    const QString& m_text;
    const qsizetype m_maxChars;
    QList<MarkdownBlock> m_blocks;
    std::optional<Span> m_pending;
    QString m_fence;
};

} // namespace

QList<MarkdownBlock> splitMarkdownBlocks(const QString& text, qsizetype maxChars)
{
    return BlockSplitter(text, maxChars).split();
}

} // namespace tavrik::notes
