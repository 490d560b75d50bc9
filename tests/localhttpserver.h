/*
 * Serves canned replies over real loopback connections. A test registers replies by path, hands
 * the matching URL to the code it checks and can then read which paths were asked for. Everything
 * runs on socket signals, so nothing is answered until the thread's event loop runs.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

/// A tiny HTTP/1.1 server on 127.0.0.1 for tests: answers each path with a
/// fixed reply, or never answers at all.
class LocalHttpServer final : public QObject
{
public:
    struct Reply {
        QByteArray status = "200 OK";
        QByteArray headers; ///< extra header lines, each ending in \r\n
        QByteArray body;
        // When false, no Content-Length is sent and a client learns the body's end only from the
        // closing connection.
        bool announceLength = true;
        bool stall = false; ///< read the request, answer nothing
        int trickleMs = 0;  ///< send the body one byte at a time, this far apart
    };

    LocalHttpServer()
    {
        // Port 0 lets the system pick a free one, so url() must be used to learn the address.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }

    void route(const QByteArray &path, Reply reply) { m_routes.insert(path, std::move(reply)); }
    [[nodiscard]] QByteArray url(const QByteArray &path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + path;
    }
    [[nodiscard]] const QList<QByteArray> &requests() const { return m_requests; }

private:
    void answer(QTcpSocket *socket)
    {
        // A request can arrive in pieces, so bytes collect per socket until the blank line that
        // ends the headers.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The second word of the request line: "GET /a HTTP/1.1" gives "/a".
        const QByteArray path = buffer.split(' ').value(1);
        buffer.clear();
        // Recorded before the lookup, so unknown and stalled paths are listed too.
        m_requests.append(path);
        const auto found = m_routes.constFind(path);
        if (found == m_routes.constEnd()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // The connection stays open, leaving the client to wait until it gives up.
        if (found->stall)
            return;
        QByteArray head = "HTTP/1.1 " + found->status + "\r\nConnection: close\r\n" + found->headers;
        if (found->announceLength)
            head += "Content-Length: " + QByteArray::number(found->body.size()) + "\r\n";
        if (found->trickleMs > 0) {
            socket->write(head + "\r\n");
            // Owned by the socket, so the timer cannot outlive the connection it writes to.
            auto *drip = new QTimer(socket);
            // The lambda holds its own copy of the body and its position, independent of later
            // route() calls.
            connect(drip, &QTimer::timeout, socket, [socket, body = found->body, sent = qsizetype(0)]() mutable {
                if (sent < body.size())
                    socket->write(body.mid(sent++, 1));
            });
            drip->start(found->trickleMs);
            return;
        }
        socket->write(head + "\r\n" + found->body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
};
