#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace tavrik::update {

// A newer build announced by the server's version record, with the archive that holds it.
struct AppUpdate {
    QString version;
    qint64 build = 0;
    QString notes;
    QString zipUrl;
    // SHA-256 of the archive in hexadecimal digits, either case.
    QString sha256;

    bool operator==(const AppUpdate&) const = default;
};

// The member of the version record that holds this platform's download: {"url": the archive,
// "sha256": its digest}. Other platforms' members are left alone.
inline constexpr const char* platformMember = "linux";

// Whoever reads the version record reads at most this much of it, however slowly it comes: a record
// with long release notes takes a few kilobytes, and it is read in memory at start.
inline constexpr qint64 maxVersionRecordBytes = 1024 * 1024;
inline constexpr std::chrono::seconds versionRecordDeadline{30};

// The update that a version record announces over the local build, or none when the record is no
// JSON object, is not newer or has no archive with a digest for this platform. A member of the wrong
// type throws std::runtime_error.
std::optional<AppUpdate> appUpdateFrom(const QByteArray& record, qint64 localBuild);

} // namespace tavrik::update
