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

// The folder "tavrik" under the runtime folder, for the user alone (0700): created when missing,
// tightened when looser. One that is a link or belongs to another user is refused with an InstanceError.
QString privateSocketFolder(const QString& runtimeFolder = userRuntimeFolder());

// Where the running instance of the profile kept in that folder listens: one socket per profile folder,
// in the private socket folder.
QString instanceSocketPath(const QString& profileFolder, const QString& runtimeFolder = userRuntimeFolder());

// The lock of the profile's running instance, in the profile folder beside the store: every start over
// that store meets it, whichever runtime folder it was given.
QString instanceLockPath(const QString& profileFolder);

// The lock that the program syncing the profile holds, beside the store, while no main window runs.
QString syncLockPath(const QString& profileFolder);

} // namespace tavrik::instance
