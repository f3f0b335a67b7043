#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace tavrik::ui {

// A page shown in a detail pane: "list", "note", "meeting" or "project", and the item's id.
struct DetailTarget {
    QString kind;
    QString id;

    bool operator==(const DetailTarget&) const = default;
};

inline size_t qHash(const DetailTarget& target, size_t seed = 0)
{
    return qHashMulti(seed, target.kind, target.id);
}

// The pages of a detail pane; the last one is shown.
class DetailStack {
public:
    // The stack becomes exactly this target.
    void open(const DetailTarget& target);
    // On top, without a second copy; nothing when it is already on top.
    void push(const DetailTarget& target);
    // Drops the top page, when there is one.
    void close();
    void clear() { m_entries.clear(); }

    std::optional<DetailTarget> current() const;
    const std::vector<DetailTarget>& entries() const { return m_entries; }

private:
    std::vector<DetailTarget> m_entries;
};

} // namespace tavrik::ui
