#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tavrik::notify {

// The action ids a notification may offer; the response handler receives them back.
inline constexpr const char* snooze10Action = "snooze10";
inline constexpr const char* snooze60Action = "snooze60";
// Takes typed text where the desktop's notification server can show an input field.
inline constexpr const char* quickAddAction = "quickadd";

struct NotificationAction {
    QString id;
    QString label;

    bool operator==(const NotificationAction&) const = default;
};

struct Notification {
    int id = 0;
    QString title;
    QString body;
    // Says what the notification is about; handed back when the user responds.
    QString payload;
    QList<NotificationAction> actions;

    bool operator==(const Notification&) const = default;
};

// A user's answer to a notification. Any part may be missing: a plain click has no action id.
struct NotificationResponse {
    std::optional<int> id;
    std::optional<QString> actionId;
    std::optional<QString> input;
    std::optional<QString> payload;
};

struct NotificationSetup {
    QString appName;
    QString appUserModelId;
    QString activatorId;
};

class NotificationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A future that has already failed with a NotificationError.
template <class T = void>
QFuture<T> failedNotificationFuture(const QString& message)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(NotificationError(message.toStdString())));
    promise.finish();
    return promise.future();
}

// The desktop's notifications. Calls take effect in the order they are made; failures arrive as a
// NotificationError in the returned future. Must be used from the thread it lives on.
class NotificationService {
public:
    using ResponseHandler = std::function<void(const NotificationResponse&)>;

    virtual ~NotificationService() = default;

    virtual QFuture<void> initialize(const NotificationSetup& setup, ResponseHandler onResponse) = 0;
    virtual QFuture<void> show(const Notification& notification) = 0;
    // Shows the notification at the instant; refuses an instant in the past. Scheduling an id that is
    // still pending replaces the pending one.
    virtual QFuture<void> schedule(const Notification& notification, const QDateTime& at) = 0;
    // Removes the notification from the pending ones and from the screen.
    virtual QFuture<void> cancel(int id) = 0;
    virtual QFuture<QList<Notification>> pendingNotifications() = 0;
};

} // namespace tavrik::notify
