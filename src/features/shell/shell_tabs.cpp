#include "features/shell/shell_tabs.h"

namespace tavrik::ui {

QStringList shellTabKeys(bool wide, domain::HomeLayout layout)
{
    const bool combined = layout == domain::HomeLayout::combined;
    QStringList keys{tabs::today};
    if (!combined)
        keys << tabs::lists;
    // A narrow lists screen carries the meetings as a tab of its own.
    if (wide || combined)
        keys << tabs::meetings;
    keys << tabs::projects << tabs::calendar;
    return keys;
}

int selectedTabIndex(const QStringList& keys, const QString& keptKey)
{
    const int index = keys.indexOf(keptKey);
    return index < 0 ? 0 : index;
}

} // namespace tavrik::ui
