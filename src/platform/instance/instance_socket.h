#pragma once

#include <QString>

#include <stdexcept>

namespace tavrik::instance {

class InstanceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's runtime folder ($XDG_RUNTIME_DIR, which Qt checks is the user's own and private, or a
// private stand-in under the temporary folder).
QString userRuntimeFolder();

// The folder "tavrik" under the runtime folder, made for the user alone (0700) when missing, as is the
// runtime folder itself. One that exists keeps its mode; one of them that is a link, belongs to another
// user or can be written by other users is refused with an InstanceError.
QString privateSocketFolder(const QString& runtimeFolder = userRuntimeFolder());

// Both of these make the profile folder as the store makes it, and refuse it with an InstanceError where
// the store would refuse it (a link, a folder of another user, or one that other users can write in).

// Where the running instance of the profile kept in that folder listens: one socket per profile folder,
// in the private socket folder.
QString instanceSocketPath(const QString& profileFolder, const QString& runtimeFolder = userRuntimeFolder());

// The lock of the profile's running instance, in the profile folder beside the store: every start over
// that store meets it, whichever runtime folder it was given.
QString instanceLockPath(const QString& profileFolder);

// The lock that the program syncing the profile holds, beside the store, while no main window runs.
QString syncLockPath(const QString& profileFolder);

// The lock that the program running the profile's floating bubble holds, beside the store.
QString bubbleLockPath(const QString& profileFolder);

} // namespace tavrik::instance
