#pragma once

#include "async.h"

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace tavrik::test {

// Waits for a future and returns its failure, or nothing when it succeeded.
template <class T>
std::exception_ptr failureOf(QFuture<T> future)
{
    waitUntil([&] { return future.isFinished(); }, 30000);
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>) {
            if (future.resultCount() == 0)
                throw std::runtime_error("canceled without a result");
        }
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The future's failure as an error of type E; a test failure when it succeeded or failed otherwise.
template <class E, class T>
std::optional<E> errorOf(QFuture<T> future)
{
    const std::exception_ptr failure = failureOf(std::move(future));
    if (!failure) {
        ADD_FAILURE() << "the operation succeeded";
        return std::nullopt;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const E& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "failed with another error: " << other.what();
    } catch (...) {
        ADD_FAILURE() << "failed with an unknown error";
    }
    return std::nullopt;
}

} // namespace tavrik::test
