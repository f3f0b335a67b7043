/*
 * Keeps the history of a detail pane, with the shown page at the back.
 */
#include "features/shared/detail_stack.h"

#include <algorithm>

namespace tavrik::ui {

void DetailStack::open(const DetailTarget& target)
{
    m_entries = {target};
}

void DetailStack::push(const DetailTarget& target)
{
    if (current() == target)
        return;
    // An older copy moves to the top instead of repeating: pushing A onto A, B, C gives B, C, A.
    std::erase(m_entries, target);
    m_entries.push_back(target);
}

void DetailStack::close()
{
    if (!m_entries.empty())
        m_entries.pop_back();
}

std::optional<DetailTarget> DetailStack::current() const
{
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.back();
}

} // namespace tavrik::ui
