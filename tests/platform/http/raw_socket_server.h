#pragma once

#include <QTcpServer>
#include <QTcpSocket>

// A listener that misbehaves at the socket level, where an HTTP server library cannot: it stays silent, or
// hangs up before or in the middle of its answer.
class RawSocketServer : public QObject {
public:
    enum class Behaviour { Silent, HangUpAfterRequest, CutOffBody };

    explicit RawSocketServer(Behaviour behaviour)
        : m_behaviour(behaviour)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                handle(socket);
        });
    }

    int port() const { return m_server.serverPort(); }

private:
    void handle(QTcpSocket* socket)
    {
        if (m_behaviour == Behaviour::Silent)
            return;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_received += socket->readAll();
            if (!m_received.contains("\r\n\r\n"))
                return;
            if (m_behaviour == Behaviour::CutOffBody)
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
            socket->flush();
            socket->disconnectFromHost();
        });
    }

    Behaviour m_behaviour;
    QTcpServer m_server;
    QByteArray m_received;
};
