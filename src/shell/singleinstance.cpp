#include "shell/singleinstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>

namespace folio {
namespace {

constexpr int kConnectMs = 3000;
// A running copy answers from its event loop; a long host command can hold it
// for a few seconds.
constexpr int kAnswerMs = 10000;
constexpr char kAck = '\x01';

} // namespace

SingleInstance::SingleInstance(QString serverPath, QObject *parent) : QObject(parent), m_path(std::move(serverPath))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::serverPathFor(const QString &identifier)
{
    // The runtime folder is the user's own (mode 0700), so the socket is too.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u'/' + identifier + QStringLiteral(".instance");
}

SingleInstance::Outcome SingleInstance::start(const HandOver &self)
{
    const auto outcome = [](Attempt attempt) {
        return attempt == Attempt::HandedOver ? Outcome::HandedOver : Outcome::Unreachable;
    };
    if (const Attempt first = handOver(self); first != Attempt::NoServer)
        return outcome(first);
    if (listen())
        return Outcome::Primary;
    // The name is taken: another copy may have started a moment ago, or a
    // crashed copy left its socket behind.
    if (const Attempt again = handOver(self); again != Attempt::NoServer)
        return outcome(again);
    QLocalServer::removeServer(m_path);
    return listen() ? Outcome::Primary : Outcome::Unreachable;
}

SingleInstance::Attempt SingleInstance::handOver(const HandOver &self) const
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kConnectMs)) {
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? Attempt::NoServer
                   : Attempt::Unreachable;
    }
    socket.write(handover::encode(self));
    if (!socket.waitForBytesWritten(kAnswerMs))
        return Attempt::Unreachable;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kAnswerMs))
            return Attempt::Unreachable;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAck ? Attempt::HandedOver : Attempt::Unreachable;
}

bool SingleInstance::listen()
{
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path))
        return false;
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::handleConnection);
    return true;
}

void SingleInstance::handleConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto reader = std::make_shared<handover::Reader>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
            const handover::ReadResult result = reader->feed(socket->readAll());
            if (std::holds_alternative<handover::Incomplete>(result))
                return;
            if (const auto *message = std::get_if<HandOver>(&result)) {
                socket->write(&kAck, 1);
                socket->flush();
                socket->disconnectFromServer();
                Q_EMIT secondInstance(*message);
                return;
            }
            socket->abort();
        });
    }
}

void SingleInstance::release()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

} // namespace folio
