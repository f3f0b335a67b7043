#pragma once

#include <QString>

#include <algorithm>

namespace tavrik::ui {

// The start of a text that can fill lines of a box this wide, an ellipsis in place of the rest. No glyph is
// narrower than a pixel, so the lines hold at most lines × width characters: a megabyte of synced text is
// cut before it is measured or laid out, not after, and the stored text stays whole. A cut never splits a
// surrogate pair. Width and lines count as at least one.
inline QString cutForDisplay(const QString& text, int width, int lines)
{
    qsizetype room = qsizetype(std::max(lines, 1)) * std::max(width, 1);
    if (text.size() <= room)
        return text;
    if (text.at(room - 1).isHighSurrogate())
        --room;
    return text.left(room) + QChar(0x2026);
}

} // namespace tavrik::ui
