#pragma once

#include <QString>

namespace tavrik::instance {

// A lock beside the profile's store that one program at a time holds, for as long as it runs: the
// system drops it however the program ends.
class ProfileLock final {
public:
    explicit ProfileLock(QString path);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    // Takes the lock and keeps it while this lives; false when another program holds it. Throws an
    // InstanceError when the lock cannot be opened.
    bool take();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace tavrik::instance
