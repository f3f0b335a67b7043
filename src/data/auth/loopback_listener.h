#pragma once

#include "platform/timers.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace tavrik::auth {

// A one-off HTTP listener on 127.0.0.1 that waits for the identity provider's redirect. Only a request to
// "/" carrying the expected state counts; anything else is answered and ignored, so a stray local process
// or a forged redirect can neither end nor steer the sign-in.
class LoopbackListener final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxRequestBytes = 16 * 1024;
    static constexpr std::chrono::milliseconds readDeadline{10'000};
    // Connections read at once; further ones are closed at once, so a local flood cannot use up the
    // process's sockets. A browser opens one or two.
    static constexpr qsizetype maxConnections = 8;

    LoopbackListener(QString expectedState, TimerFactory& timers, QObject* parent = nullptr);
    ~LoopbackListener() override;

    // Binds a port of the system's choosing; throws SignInError when it cannot.
    void listen();
    // Frees the port and drops connections still being read. Safe to call more than once.
    void close();

    quint16 port() const;
    // "http://127.0.0.1:<port>", with no path.
    QString redirectUri() const;

    // Every complete request, counted or not.
    void setOnRequest(std::function<void()> onRequest) { m_onRequest = std::move(onRequest); }
    // The redirect with the expected state: its code, or nothing when the user cancelled.
    void setOnRedirect(std::function<void(std::optional<QString>)> onRedirect)
    {
        m_onRedirect = std::move(onRedirect);
    }

private:
    struct Pending {
        QByteArray received;
        std::unique_ptr<Timer> deadline;
    };

    void accept();
    void read(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const QByteArray& head);
    void answer(QTcpSocket* socket, const QByteArray& response);
    void drop(QTcpSocket* socket);

    QString m_expectedState;
    TimerFactory& m_timers;
    QTcpServer* m_server;
    QHash<QTcpSocket*, std::shared_ptr<Pending>> m_pending;
    std::function<void()> m_onRequest;
    std::function<void(std::optional<QString>)> m_onRedirect;
    bool m_done = false;
};

} // namespace tavrik::auth
