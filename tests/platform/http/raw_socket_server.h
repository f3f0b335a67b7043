#pragma once

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A listener that misbehaves at the socket level, where an HTTP server library cannot: it stays silent, or
// hangs up after a whole request, before or in the middle of its answer.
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
    // Requests received whole, headers and body.
    int requests() const { return m_requests; }

private:
    void handle(QTcpSocket* socket)
    {
        if (m_behaviour == Behaviour::Silent)
            return;
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            if (!isWhole(*received))
                return;
            received->clear();
            ++m_requests;
            if (m_behaviour == Behaviour::CutOffBody)
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
            socket->flush();
            socket->disconnectFromHost();
        });
    }

    static bool isWhole(const QByteArray& request)
    {
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        qsizetype length = 0;
        for (const QByteArray& line : request.left(headerEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        return request.size() >= headerEnd + 4 + length;
    }

    Behaviour m_behaviour;
    QTcpServer m_server;
    int m_requests = 0;
};
