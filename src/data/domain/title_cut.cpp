#include "data/domain/title_cut.h"

namespace tavrik::domain {

QString cutTitle(const QString& text, qsizetype limit, qsizetype keep)
{
    if (text.size() <= limit)
        return text;
    QString title = text.left(keep);
    // Half of a character outside the basic plane would show as a broken glyph.
    if (!title.isEmpty() && title.back().isHighSurrogate())
        title.chop(1);
    return title + QChar(0x2026);
}

QString firstLine(const QString& text)
{
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace tavrik::domain
