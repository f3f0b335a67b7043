#include "markdown_blocks.h"

#include "data/notes/markdown_patterns.h"

#include <optional>

namespace tavrik::notes {

namespace {

struct Span {
    qsizetype start;
    qsizetype end;
};

class BlockSplitter {
public:
    explicit BlockSplitter(const QString& text)
        : m_text(text)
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
            append(m_pending->start, m_pending->end);
        m_pending.reset();
    }

    void append(qsizetype start, qsizetype end)
    {
        m_blocks.append(MarkdownBlock{start, end, m_text.sliced(start, end - start)});
    }

    const QString& m_text;
    QList<MarkdownBlock> m_blocks;
    std::optional<Span> m_pending;
    QString m_fence;
};

} // namespace

QList<MarkdownBlock> splitMarkdownBlocks(const QString& text)
{
    return BlockSplitter(text).split();
}

} // namespace tavrik::notes
