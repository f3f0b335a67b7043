/*
 * Holds the fixed accent names and maps a given name onto them: an exact, case-sensitive match
 * comes back unchanged, while none, or an unknown one such as "Indigo", gives the first entry.
 */
#include "data/domain/accent_names.h"

namespace tavrik::domain {

const QStringList& accentNames()
{
    static const QStringList names{QStringLiteral("indigo"),  QStringLiteral("violet"),
                                   QStringLiteral("emerald"), QStringLiteral("amber"),
                                   QStringLiteral("rose"),    QStringLiteral("teal"),
                                   QStringLiteral("graphite")};
    return names;
}

QString accentByName(const std::optional<QString>& name)
{
    if (name && accentNames().contains(*name))
        return *name;
    return accentNames().first();
}

} // namespace tavrik::domain
