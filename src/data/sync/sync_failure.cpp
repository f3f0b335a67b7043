#include "data/sync/sync_failure.h"

#include "data/api/api_client.h"
#include "data/api/api_errors.h"
#include "data/sync/sync_types.h"
#include "platform/http/http_error.h"

namespace tavrik::sync {

SyncFailure failureOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& failure) {
        if (failure.kind() == http::HttpError::Kind::TooLarge)
            return {SyncFailure::Kind::answerTooLarge};
        if (failure.kind() != http::HttpError::Kind::Status)
            return {};
        return {SyncFailure::Kind::errorStatus, failure.status(), api::ApiClient::serverExplanation(failure)};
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
