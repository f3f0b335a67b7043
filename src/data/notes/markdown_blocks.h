#pragma once

#include "data/notes/markdown_block.h"

#include <QList>
#include <QString>

#include <limits>

namespace tavrik::notes {

// Cuts a note into the blocks the reading view draws one by one: paragraphs, list items with their
// continuation lines, headings, thematic breaks and fenced code. Blank lines separate blocks
// except inside a fence; an unclosed fence runs to the end. Blocks come in text order and never
// overlap; the empty or blank text has none.
// A block longer than maxChars is cut into pieces no longer than that, at a line end or a run of white
// space in the second half of the length where there is one; the line end or white space at a cut
// belongs to neither piece, and every later piece says what it continues.
QList<MarkdownBlock> splitMarkdownBlocks(const QString& text,
                                         qsizetype maxChars = std::numeric_limits<qsizetype>::max());

} // namespace tavrik::notes
