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
        signInKept = storeTakesTheSignIn;
        return QtFuture::makeReadyFuture();
    }

    QFuture<Answer> push(const QByteArray& body) override
    {
        const Json mutations = Json::parse(body.toStdString()).at("mutations");
        pushed.push_back(mutations);
        return answer([this, mutations] { return answerPush(mutations); });
    }

    QFuture<Answer> pull(qint64 since) override
    {
        pulledSince.push_back(since);
        return answer([this, since] { return answerPull(since); });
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
    QFuture<Answer> answer(std::function<Json()> make)
    {
        auto promise = std::make_shared<QPromise<Answer>>();
        promise->start();
        auto settle = [promise, make = std::move(make)] {
            try {
                promise->addResult(std::make_shared<const Json>(make()));
            } catch (...) {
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
