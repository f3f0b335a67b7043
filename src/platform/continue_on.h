#pragma once

#include <QFuture>
#include <QObject>

#include <exception>
#include <stdexcept>
#include <type_traits>

namespace tavrik {

// Runs the next step of a chain on the context's thread once the future is done: `next` gets the value,
// and a failed or cancelled future, or a throw from `next`, goes to `failed` with the error. Nothing runs
// once the context is gone.
template <class T, class Next, class Failed>
void continueOn(QObject* context, QFuture<T> future, Next next, Failed failed)
{
    future.then(context, [next = std::move(next), failed = std::move(failed)](QFuture<T> done) mutable {
        try {
            done.waitForFinished();
            if (done.isCanceled())
                throw std::runtime_error("the operation was interrupted");
            if constexpr (std::is_void_v<T>)
                next();
            else
                next(done.result());
        } catch (...) {
            failed(std::current_exception());
        }
    });
}

} // namespace tavrik
