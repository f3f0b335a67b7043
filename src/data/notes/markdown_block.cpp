#include "markdown_block.h"

namespace tavrik::notes {

QString MarkdownBlock::toString() const
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringLiteral("MarkdownBlock(%1-%2: %3)").arg(start).arg(end).arg(escaped);
}

size_t qHash(const MarkdownBlock& block, size_t seed) noexcept
{
    return qHashMulti(seed, block.start, block.end, block.text);
}

} // namespace tavrik::notes
