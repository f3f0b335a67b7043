/*
 * Trims both ends or only the start of a text, by one shared test of what counts as white space.
 */
#include "features/export/white_space.h"

namespace tavrik::ui {

bool isWhiteSpace(QChar c)
{
    // isSpace() is false for U+FEFF, the byte-order mark.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimWhiteSpaceStart(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && isWhiteSpace(text.at(start)))
        ++start;
    return text.mid(start);
}

QString trimWhiteSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && isWhiteSpace(text.at(end - 1)))
        --end;
    return trimWhiteSpaceStart(text.left(end));
}

} // namespace tavrik::ui
