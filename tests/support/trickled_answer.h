#pragma once

#include "async.h"
#include "fake_timers.h"
#include "local_http_server.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tavrik::test {

// A hostile server's answer: a 200 whose body comes one blank at a time, a few milliseconds apart, so
// that every byte arrives well within any time-out between bytes and the answer still never ends. It
// stops once the client hangs up, or after a few thousand bytes so that no test can keep it for good.
class TrickledAnswer {
public:
    static constexpr qint64 maxBytes = 5000;

    TrickledAnswer()
        : m_sent(std::make_shared<std::atomic<qint64>>(0))
        , m_hungUp(std::make_shared<std::atomic<bool>>(false))
    {
    }

    // Sends it as the answer of a route's handler. Of a type the server never compresses, as that would
    // hold the bytes back.
    void answer(httplib::Response& response) const
    {
        response.set_chunked_content_provider(
            "application/octet-stream", [sent = m_sent, hungUp = m_hungUp](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (*sent >= maxBytes)
                    return false;
                if (!sink.write(" ", 1)) {
                    *hungUp = true;
                    return false;
                }
                ++*sent;
                return true;
            });
    }

    qint64 bytesSent() const { return *m_sent; }
    // Whether the client hung up before the answer ended.
    bool hungUp() const { return *m_hungUp; }

    // Lets `step` of virtual time pass each time more bytes went out and the client restarted a timer
    // since the last step (as it does for every byte it receives), until `done` holds or `limit` of
    // virtual time has passed. So no step begins before a byte has arrived within the one before: with
    // steps shorter than the time-out between bytes, only a limit on the whole answer can end it. True
    // when `done` held.
    bool stepUntil(FakeTimerFactory& timers, std::chrono::milliseconds step,
                   const std::function<bool()>& done, std::chrono::milliseconds limit) const
    {
        const std::chrono::milliseconds end = timers.now() + limit;
        while (!done()) {
            if (timers.now() >= end)
                return false;
            const qint64 sent = bytesSent();
            const int starts = timers.starts();
            if (!waitUntil([&] { return done() || (bytesSent() > sent && timers.starts() > starts); }))
                return false;
            if (!done())
                timers.advance(step);
        }
        return true;
    }

private:
    std::shared_ptr<std::atomic<qint64>> m_sent;
    std::shared_ptr<std::atomic<bool>> m_hungUp;
};

} // namespace tavrik::test
