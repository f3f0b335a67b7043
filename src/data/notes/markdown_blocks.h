#pragma once

#include "data/notes/markdown_block.h"

#include <QList>
#include <QString>

namespace tavrik::notes {

// Cuts a note into the blocks the reading view draws one by one: paragraphs, list items with their
// continuation lines, headings, thematic breaks and fenced code. Blank lines separate blocks
// except inside a fence; an unclosed fence runs to the end. Blocks come in text order and never
// overlap; the empty or blank text has none.
QList<MarkdownBlock> splitMarkdownBlocks(const QString& text);

} // namespace tavrik::notes
