/*
 * Tells the server's time as the system clock shifted by `clockOffsetMs`.
 */
#include "test_server/server_context.h"

#include <QDateTime>

namespace tavrik::testserver {

qint64 ServerContext::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + clockOffsetMs;
}

} // namespace tavrik::testserver
