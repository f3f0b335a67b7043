/*
 * Gives note blocks a printable form and a hash over the same four fields that equality compares.
 */
#include "markdown_block.h"

namespace tavrik::notes {

QString MarkdownBlock::toString() const
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QString marker = continues == Continues::text   ? QStringLiteral(" +text")
                           : continues == Continues::code ? QStringLiteral(" +code")
                                                          : QString();
    // The note's text goes in with the last arg call, so a "%1" inside it is not taken for a
    // placeholder.
    return QStringLiteral("MarkdownBlock(%1-%2%3: %4)").arg(start).arg(end).arg(marker, escaped);
}

size_t qHash(const MarkdownBlock& block, size_t seed) noexcept
{
    return qHashMulti(seed, block.start, block.end, block.text, int(block.continues));
}

} // namespace tavrik::notes
