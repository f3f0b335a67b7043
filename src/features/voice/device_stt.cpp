/*
 * Turns the recognizer's asynchronous calls into futures that answer whether dictation can be
 * used. start always goes through init, which answers at once after an earlier success, and asks
 * the recognizer to listen only when that answer is true.
 */
#include "features/voice/device_stt.h"

#include "platform/continue_on.h"
#include "platform/error_text.h"

#include <QDebug>
#include <QPromise>

namespace tavrik::ui {

DeviceStt::DeviceStt(voice::SpeechRecognizer& recognizer, QObject* parent)
    : QObject(parent)
    , m_recognizer(recognizer)
{
}

QFuture<bool> DeviceStt::init()
{
    if (m_initialised)
        return QtFuture::makeReadyFuture(true);
    // QPromise can only be moved, yet both the success and the error callback need it, so they
    // share one.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const auto onError = [](const QString& message) { qDebug().noquote() << "stt error: " + message; };
    continueOn(
        this, m_recognizer.initialize(onError),
        [this, promise](bool ready) {
            m_initialised = ready;
            promise->addResult(ready);
            promise->finish();
        },
        [this, promise](std::exception_ptr error) {
            qDebug().noquote() << "stt init failed: " + errorText(error);
            m_initialised = false;
            // The failure becomes a plain false, so start handles an exception here just like a
            // recognizer that reports it is not ready.
            promise->addResult(false);
            promise->finish();
        });
    return promise->future();
}

QFuture<bool> DeviceStt::start(std::function<void(const QString& words)> onWords)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Used by both steps below, so an exception from either one reaches the caller through the
    // returned future.
    const auto fail = [promise](std::exception_ptr error) {
        promise->setException(error);
        promise->finish();
    };
    continueOn(
        this, init(),
        [this, promise, fail, onWords = std::move(onWords)](bool ready) {
            if (!ready) {
                promise->addResult(false);
                promise->finish();
                return;
            }
            // Nested in the first continuation because listening may be requested only after
            // initialization has succeeded; the caller's future stays open until this request is
            // answered.
            continueOn(
                this, m_recognizer.listen(voice::ListenOptions{}, onWords),
                [promise] {
                    promise->addResult(true);
                    promise->finish();
                },
                fail);
        },
        fail);
    return promise->future();
}

void DeviceStt::stop()
{
    m_recognizer.stop();
}

void DeviceStt::cancel()
{
    m_recognizer.cancel();
}

} // namespace tavrik::ui
