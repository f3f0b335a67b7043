#include "platform/sql/journal_copies.h"

namespace tavrik::sql {

JournalCopies::Copy JournalCopies::afterCommit(int frames)
{
    // Fewer frames than were copied: the log has started again from its beginning.
    if (frames < m_framesCopied)
        m_framesCopied = 0;
    // Counted from what is copied already: the log starts again only once a copy has caught up with
    // every commit, which a copy running beside steady writes seldom does.
    if (frames - m_framesCopied < framesPerCopy)
        return Copy::None;
    if (m_readerCopies && frames < 4 * framesPerCopy) {
        if (m_readerAsked)
            return Copy::None;
        m_readerAsked = true;
        return Copy::OnReader;
    }
    return Copy::OnWriter;
}

void JournalCopies::copied(Copy by, std::optional<int> frames)
{
    if (by == Copy::OnReader)
        m_readerAsked = false;
    m_framesCopied = frames.value_or(m_framesCopied);
}

} // namespace tavrik::sql
