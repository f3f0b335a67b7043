#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace tavrik::notes {

// One separately drawn stretch of a note. Positions are UTF-16 code units of the note text, the
// editor's caret unit, so `start` can be handed to the editor as a caret position.
struct MarkdownBlock {
    // How a block cut for its length goes on from the piece before it: not at all (a whole block or its
    // first piece), inside ordinary text, or inside fenced code.
    enum class Continues { no, text, code };

    qsizetype start = 0;
    // Exclusive; never covers the newline that ends the last line.
    qsizetype end = 0;
    QString text;
    Continues continues = Continues::no;

    bool operator==(const MarkdownBlock&) const = default;

    // Newlines written as \n so a block reads on one line in logs and test output.
    QString toString() const;
};

size_t qHash(const MarkdownBlock& block, size_t seed = 0) noexcept;

} // namespace tavrik::notes

template <>
struct std::hash<tavrik::notes::MarkdownBlock> {
    size_t operator()(const tavrik::notes::MarkdownBlock& block) const noexcept
    {
        return tavrik::notes::qHash(block);
    }
};
