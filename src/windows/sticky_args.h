#pragma once

#include <QString>

#include <optional>

namespace tavrik::windows {

// A sticky note's identity: today's main list ("main"), a list ("list") or a note ("note").
struct StickyArgs {
    QString kind;
    std::optional<QString> id;

    // The kind alone, or the kind, ":" and the id; names the sticky note in every stored entry.
    QString key() const;
    // An "open_stickies" entry: the kind before the first ":", the whole rest as id.
    static StickyArgs fromKey(const QString& key);

    bool operator==(const StickyArgs&) const = default;
};

} // namespace tavrik::windows
