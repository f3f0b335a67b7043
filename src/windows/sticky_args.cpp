/*
 * Joins kind and id into one string and splits it at the first colon, so an id may contain colons.
 */
#include "windows/sticky_args.h"

namespace tavrik::windows {

QString StickyArgs::key() const
{
    return id ? kind + u':' + *id : kind;
}

StickyArgs StickyArgs::fromKey(const QString& key)
{
    const qsizetype colon = key.indexOf(u':');
    if (colon < 0)
        return {.kind = key};
    return {.kind = key.left(colon), .id = key.mid(colon + 1)};
}

} // namespace tavrik::windows
