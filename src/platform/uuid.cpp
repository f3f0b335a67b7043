/*
 * Makes random ids, and name-based ones that come out the same whenever namespace and name are the
 * same.
 */
#include "platform/uuid.h"

#include <QUuid>

namespace tavrik {

QString newUuidV4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString uuidV5(const QString& namespaceId, const QString& name)
{
    return QUuid::createUuidV5(QUuid::fromString(namespaceId), name.toLatin1())
        .toString(QUuid::WithoutBraces);
}

} // namespace tavrik
