#include "platform/sql/row_patches.h"

#include <algorithm>
#include <mutex>

namespace tavrik::sql {

namespace {

struct Note {
    std::weak_ptr<const void> base;
    std::weak_ptr<const void> result;
    std::vector<size_t> replaced;
};

// By owner, not by address: a control block outlives every weak pointer to it, so a result made later
// can never share one with a noted result.
template <class A, class B>
bool sameOwner(const A& a, const B& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

std::mutex notesLock;
// Few at a time: one per live query's latest patch, while that result lives.
std::vector<Note> notes;

} // namespace

void notePatch(const std::shared_ptr<const void>& base, const std::shared_ptr<const void>& result,
               std::optional<std::vector<size_t>> replaced)
{
    const std::lock_guard lock(notesLock);
    // A result may be an older one reused: what was said of it no longer holds.
    std::erase_if(notes,
                  [&](const Note& note) { return note.result.expired() || sameOwner(note.result, result); });
    if (replaced && base && result)
        notes.push_back({base, result, std::move(*replaced)});
}

std::optional<std::vector<size_t>> replacedRows(const std::shared_ptr<const void>& base,
                                                const std::shared_ptr<const void>& result)
{
    if (!base || !result)
        return std::nullopt;
    const std::lock_guard lock(notesLock);
    const auto found = std::find_if(notes.begin(), notes.end(), [&](const Note& note) {
        return sameOwner(note.result, result) && sameOwner(note.base, base);
    });
    return found == notes.end() ? std::nullopt : std::optional(found->replaced);
}

} // namespace tavrik::sql
