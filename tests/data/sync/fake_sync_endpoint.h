/*
 * Answers pushes and pulls from functions a test can replace, and records what it was asked. Both
 * kinds of request go through answer, which makes a future and either settles it on the spot or
 * queues the settling step until releaseOne runs it. The flags and functions are public state that
 * a test may change between requests, even while some are held.
 */
#pragma once

#include "sync_test_data.h"

#include "data/sync/sync_endpoint.h"

#include <QPromise>

#include <deque>

namespace tavrik::test {

// A server in memory: answers at once through the answer functions, or, while requests are held,
// only when the test releases them.
class FakeSyncEndpoint final : public sync::SyncEndpoint {
public:
    bool isSignedIn() const override { return signedIn; }
    bool isSignInKept() const override { return signInKept; }
    QFuture<void> keepSignIn() override
    {
        ++keepAttempts;
        // The future succeeds even when the write is meant to fail; the outcome shows in
        // isSignInKept alone.
        signInKept = storeTakesTheSignIn;
        return QtFuture::makeReadyFuture();
    }

    QFuture<Answer> push(const QByteArray& body) override
    {
        const Json mutations = Json::parse(body.toStdString()).at("mutations");
        pushed.push_back(mutations);
        // The push is recorded at call time, so a held one is already in pushed, while answerPush
        // runs on release.
        return answer<Answer>(
            [this, mutations] { return std::make_shared<const Json>(answerPush(mutations)); });
    }

    QFuture<PullAnswer> pull(qint64 since) override
    {
        pulledSince.push_back(since);
        return answer<PullAnswer>([this, since] {
            return http::KeptBody::inMemory(QByteArray::fromStdString(answerPull(since).dump()));
        });
    }

    QString describe(const std::exception_ptr& error) const override
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }

    // Answers the oldest held request.
    void releaseOne()
    {
        // A request must be held, since front on an empty deque is undefined. It leaves the queue
        // before it runs, so a request started by its continuation can join held.
        auto next = std::move(held.front());
        held.pop_front();
        next();
    }

    bool signedIn = true;
    bool signInKept = true;
    // Whether writing the sign-in again succeeds.
    bool storeTakesTheSignIn = true;
    int keepAttempts = 0;
    bool holdRequests = false;
    std::vector<Json> pushed;
    std::vector<qint64> pulledSince;
    std::function<Json(const Json&)> answerPush = [](const Json&) {
        return Json{{"results", Json::array()}};
    };
    std::function<Json(qint64)> answerPull = [](qint64 since) { return emptyPullAnswer(since + 1); };
    std::deque<std::function<void()>> held;

private:
    template <class Result>
    QFuture<Result> answer(std::function<Result()> make)
    {
        // Shared because std::function needs a copyable callable and QPromise can only be moved.
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        auto settle = [promise, make = std::move(make)] {
            try {
                promise->addResult(make());
            } catch (...) {
                // An answer function that throws gives a failed future, which lets a test play a
                // failing server.
                promise->setException(std::current_exception());
            }
            promise->finish();
        };
        if (holdRequests)
            held.push_back(std::move(settle));
        else
            settle();
        return promise->future();
    }
};

} // namespace tavrik::test
