#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <functional>
#include <type_traits>

namespace tavrik::repo {
class Repository;
}

namespace tavrik::ui {

// The one way a screen changes stored data: the operation on the repository, then the debounced sync,
// then "refresh" to the other windows. A failed operation reaches the caller and skips both.
class WriteThenSync final {
public:
    WriteThenSync(std::function<repo::Repository&()> repository, std::function<void()> scheduleSync,
                  std::function<void()> broadcastRefresh, QObject* context)
        : m_repository(std::move(repository))
        , m_scheduleSync(std::move(scheduleSync))
        , m_broadcastRefresh(std::move(broadcastRefresh))
        , m_context(context)
    {
    }

    // op takes the repository and returns a QFuture; write returns a future of the same result.
    template <class Op>
    auto write(Op&& op) -> std::invoke_result_t<Op, repo::Repository&>
    {
        using Future = std::invoke_result_t<Op, repo::Repository&>;
        using T = typename FutureValue<Future>::type;
        Future started;
        try {
            started = op(m_repository());
        } catch (...) {
            return failed<T>(std::current_exception());
        }
        auto followUp = [scheduleSync = m_scheduleSync, broadcast = m_broadcastRefresh] {
            scheduleSync();
            try {
                broadcast();
            } catch (...) {
                // Telling the other windows is best effort: the write itself has succeeded.
            }
        };
        if constexpr (std::is_void_v<T>)
            return started.then(m_context, [followUp] { followUp(); });
        else
            return started.then(m_context, [followUp](T result) {
                followUp();
                return result;
            });
    }

private:
    template <class F>
    struct FutureValue;
    template <class T>
    struct FutureValue<QFuture<T>> {
        using type = T;
    };

    template <class T>
    static QFuture<T> failed(std::exception_ptr error)
    {
        QPromise<T> promise;
        QFuture<T> future = promise.future();
        promise.start();
        promise.setException(error);
        promise.finish();
        return future;
    }

    std::function<repo::Repository&()> m_repository;
    std::function<void()> m_scheduleSync;
    std::function<void()> m_broadcastRefresh;
    QObject* m_context;
};

} // namespace tavrik::ui
