/*
 * Hands every caller the same ThemeChanges, created on first use.
 */
#include "core/theme/theme_changes.h"

namespace tavrik::ui {

ThemeChanges& ThemeChanges::instance()
{
    static ThemeChanges changes;
    return changes;
}

} // namespace tavrik::ui
