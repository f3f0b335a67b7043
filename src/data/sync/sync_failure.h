#pragma once

#include <QString>

#include <exception>

namespace tavrik::sync {

// Why a run failed, as far as the user is told apart. A server that took too long and a store that could
// not be written are told as such; any other failure without an answer of the server is taken for the
// server being out of reach.
struct SyncFailure {
    enum class Kind { unreachable, timedOut, diskFull, errorStatus, unreadableAnswer, answerTooLarge };

    Kind kind = Kind::unreachable;
    // The answer's status, for `errorStatus`.
    int status = 0;
    // The server's own words for an error status, when its answer carried any.
    QString explanation;

    bool operator==(const SyncFailure&) const = default;
};

SyncFailure failureOf(const std::exception_ptr& error);

} // namespace tavrik::sync
