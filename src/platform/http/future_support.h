#pragma once

#include <QFuture>

#include <exception>
#include <stdexcept>
#include <type_traits>

namespace tavrik::http {

template <class T, class E>
QFuture<T> failedFuture(E error)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(std::move(error)));
}

// The value of a finished future. Throws the future's error, or a plain error when it was canceled
// without one (QFuture::result() must not be called then).
template <class T>
T resultOf(QFuture<T> done)
{
    done.waitForFinished();
    if (done.resultCount() == 0)
        throw std::runtime_error("the operation was canceled");
    return done.result();
}

template <class F>
struct FutureValue;
template <class T>
struct FutureValue<QFuture<T>> {
    using type = T;
};

// Runs a function that starts asynchronous work; an error thrown before the work starts becomes a failed
// future, so callers see every failure in the same place.
template <class F>
auto guarded(F&& start) -> std::invoke_result_t<F>
{
    using T = typename FutureValue<std::invoke_result_t<F>>::type;
    try {
        return start();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<T>(std::current_exception());
    }
}

} // namespace tavrik::http
