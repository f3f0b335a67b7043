#pragma once

#include <QString>

namespace tavrik::domain {

// The text when it has at most `limit` UTF-16 code units; else its first `keep` code units and "…",
// one fewer when the cut would split a character made of two code units.
QString cutTitle(const QString& text, qsizetype limit, qsizetype keep);

// The text before its first line break.
QString firstLine(const QString& text);

} // namespace tavrik::domain
