/*
 * Plays the sign-in server for tests: a request is noted down and answered with a future that
 * stays open until the test settles it. Requests add a promise at the back of a queue and settling
 * takes one from the front, so answers go out in the order of the calls. Code checks and Google
 * sign-ins share one queue of void answers. Settle only after a request was made, because the
 * queue must not be empty.
 */
#pragma once

#include "features/auth/login_api.h"

#include <QPromise>

#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tavrik::test {

class ApiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers held until the test settles them, so every step in between can be looked at.
class FakeLoginApi final : public ui::LoginApi {
public:
    QFuture<Json> startEmailLogin(const QString& email, const QString& timezone, int offsetMinutes) override
    {
        started.push_back(email);
        lastTimezone = timezone;
        lastOffset = offsetMinutes;
        return hold(startAnswers);
    }
    QFuture<QString> emailLoginStatus(const QString& session) override
    {
        polled.push_back(session);
        return hold(statusAnswers);
    }
    QFuture<void> verifyEmailCode(const QString& email, const QString& code) override
    {
        verified.push_back(email + u'/' + code);
        return hold(voidAnswers);
    }
    QFuture<void> loginWithGoogle(const QString& idToken, const QString&, int) override
    {
        googleTokens.push_back(idToken);
        return hold(voidAnswers);
    }
    QString describe(const std::exception_ptr& error) const override
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }

    template <class T>
    static void settle(std::deque<std::shared_ptr<QPromise<T>>>& answers, std::optional<T> value,
                       const char* error = nullptr)
    {
        // The copied pointer keeps the promise alive after it leaves the queue.
        auto promise = answers.front();
        answers.pop_front();
        if (error)
            promise->setException(std::make_exception_ptr(ApiError(error)));
        else if constexpr (!std::is_void_v<T>)
            promise->addResult(*value);
        // An exception alone does not finish the future, so both paths end here.
        promise->finish();
    }
    static void settleVoid(std::deque<std::shared_ptr<QPromise<void>>>& answers, const char* error = nullptr)
    {
        auto promise = answers.front();
        answers.pop_front();
        if (error)
            promise->setException(std::make_exception_ptr(ApiError(error)));
        promise->finish();
    }

    std::vector<QString> started, polled, verified, googleTokens;
    QString lastTimezone;
    int lastOffset = 0;
    std::deque<std::shared_ptr<QPromise<Json>>> startAnswers;
    std::deque<std::shared_ptr<QPromise<QString>>> statusAnswers;
    std::deque<std::shared_ptr<QPromise<void>>> voidAnswers;

private:
    template <class T>
    static QFuture<T> hold(std::deque<std::shared_ptr<QPromise<T>>>& answers)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        answers.push_back(promise);
        // The queue's pointer keeps the promise alive; one destroyed unfinished would cancel its
        // future.
        return promise->future();
    }
};

} // namespace tavrik::test
