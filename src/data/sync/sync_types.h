#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace tavrik::sync {

// `idle` only before the first run; the others tell how the last or current run stands. `offline`: the
// server could not be reached; `timedOut`: it took longer to answer than the request may last;
// `serverError`: it answered with an error or an answer that could not be used; `diskFull`: what came
// could not be stored, as the disk is full. `incomplete`: the push and pull went through, but the
// recordings waiting for upload could not be read; `recordingsWaiting`: they went through, but recordings
// whose upload failed are still queued.
enum class SyncState {
    idle,
    syncing,
    synced,
    offline,
    timedOut,
    serverError,
    diskFull,
    error,
    incomplete,
    recordingsWaiting
};

// One push result that the user is told about.
struct SyncConflict {
    // The server's reason for a refused change; the title, name or text of the newer version, or empty.
    QString message;
    // True when the server refused the change; false when it kept a newer version from another device.
    bool rejected = false;

    bool operator==(const SyncConflict&) const = default;
};

// A list or project that a pull found newly shared with the user.
struct SharedItem {
    QString kind; // "project" or "list"
    QString id;
    QString name;
    QString ownerName;

    bool operator==(const SharedItem&) const = default;
};

// A row of a pull that broke its rules and was left out, while the rest of the answer applied.
struct SetAsideRow {
    QString entity;
    // Its "id", when that is text.
    std::optional<QString> id;
    QString reason;

    bool operator==(const SetAsideRow&) const = default;
};

// A server answer that does not have the shape the protocol promises. Nothing of it is applied.
class SyncFormatError : public std::runtime_error {
public:
    explicit SyncFormatError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

} // namespace tavrik::sync
