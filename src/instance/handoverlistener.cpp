/*
 * Accepts connections on the instance socket and reads one message from each. A notifier wakes the
 * accept loop, and each connection gets its own reader and timer. A whole message is acknowledged
 * and then emitted; an invalid one or a timeout aborts the connection without an answer.
 */
#include "instance/handoverlistener.h"

#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace folio {
namespace {

// A hand-over connection must bring its whole message within this time.
constexpr int kFrameMs = 5000;

} // namespace

HandOverListener::HandOverListener(ListeningSocket socket) : m_socket(std::move(socket)) {}

HandOverListener::~HandOverListener() = default;

void HandOverListener::start()
{
    // Made here rather than in the constructor, because a notifier must belong to the thread whose
    // event loop watches it.
    m_notifier = new QSocketNotifier(m_socket.fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HandOverListener::acceptConnections);
}

int HandOverListener::handOff()
{
    delete m_notifier;
    m_notifier = nullptr;
    return m_socket.handOff();
}

void HandOverListener::acceptConnections()
{
    // One activation may stand for several waiting clients, so this accepts until no descriptor is
    // given.
    for (int fd; (fd = m_socket.accept()) >= 0;) {
        auto *socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        serve(socket);
    }
}

void HandOverListener::serve(QLocalSocket *socket)
{
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A client that connects and then says nothing, or half a message, must
    // not hold a descriptor for as long as this copy runs.
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, drop);
    // Runs once for the whole message: further pieces do not restart it.
    timer->start(kFrameMs);

    auto reader = std::make_shared<handover::Reader>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader, timer, drop] {
        const handover::ReadResult result = reader->feed(socket->readAll());
        if (std::holds_alternative<handover::Incomplete>(result))
            return;
        const auto *message = std::get_if<HandOver>(&result);
        if (!message) {
            drop();
            return;
        }
        timer->stop();
        socket->write(&handover::kAck, 1);
        socket->flush();
        socket->disconnectFromServer();
        // The message is part of the local result, so closing the socket first does not affect it.
        Q_EMIT received(*message);
    });
}

} // namespace folio
