/*
 * Sorts a caught exception into a SyncFailure by rethrowing it and letting the catch clauses pick
 * by type. What matches none of them keeps the default kind, unreachable.
 */
#include "data/sync/sync_failure.h"

#include "data/api/api_client.h"
#include "data/api/api_errors.h"
#include "data/sync/sync_types.h"
#include "platform/http/http_error.h"
#include "platform/sql/value.h"

#include <sqlite3.h>

namespace tavrik::sync {

SyncFailure failureOf(const std::exception_ptr& error)
{
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined behaviour.
        std::rethrow_exception(error);
    } catch (const http::HttpError& failure) {
        using HttpKind = http::HttpError::Kind;
        switch (failure.kind()) {
        case HttpKind::Status:
            return {SyncFailure::Kind::errorStatus, failure.status(),
                    api::ApiClient::serverExplanation(failure)};
        case HttpKind::TooLarge:
            return {SyncFailure::Kind::answerTooLarge};
        case HttpKind::Undecodable:
            return {SyncFailure::Kind::unreadableAnswer};
        // No connection within its time-out is a server out of reach; these were on their way.
        case HttpKind::SendTimeout:
        case HttpKind::ReceiveTimeout:
        case HttpKind::TotalTimeout:
            return {SyncFailure::Kind::timedOut};
        // The kinds not named above, a failed connection among them, count as unreachable.
        default:
            return {};
        }
    } catch (const sql::Error& failure) {
        // SQLite puts the primary code in the low byte of an extended one, so the mask finds
        // SQLITE_FULL in either form. Other store errors fall through to unreachable.
        if ((failure.code() & 0xFF) == SQLITE_FULL)
            return {SyncFailure::Kind::diskFull};
        return {};
    } catch (const api::ApiFormatError&) {
        return {SyncFailure::Kind::unreadableAnswer};
    } catch (const SyncFormatError&) {
        return {SyncFailure::Kind::unreadableAnswer};
    } catch (const Json::exception&) {
        return {SyncFailure::Kind::unreadableAnswer};
    } catch (...) {
        return {};
    }
}

} // namespace tavrik::sync
