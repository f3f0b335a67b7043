/*
 * Tries once, on construction, to take the profile's bubble lock and remembers a refusal.
 */
#include "overlay/bubble_claim.h"

#include "platform/instance/instance_socket.h"
#include "platform/instance/profile_lock.h"

#include <QDebug>

namespace tavrik::overlay {

BubbleClaim::BubbleClaim(const QString& profileFolder)
{
    try {
        m_lock = std::make_unique<instance::ProfileLock>(instance::bubbleLockPath(profileFolder));
        m_elsewhere = !m_lock->take();
    } catch (const instance::InstanceError& error) {
        // m_elsewhere is still false here, so the bubble may run.
        qWarning().noquote() << QString::fromLatin1(debugPrefix) + QString::fromUtf8(error.what());
    }
}

// Defined here because deleting m_lock needs the complete ProfileLock.
BubbleClaim::~BubbleClaim() = default;

} // namespace tavrik::overlay
