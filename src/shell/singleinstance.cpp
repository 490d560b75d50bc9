#include "shell/singleinstance.h"

#include "platform/instancelock.h"
#include "platform/privatefolder.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <memory>
#include <system_error>

#include <unistd.h>

namespace folio {
namespace {

constexpr int kConnectMs = 3000;
// A running copy answers from its event loop; a long host command can hold it
// for a few seconds.
constexpr int kAnswerMs = 10000;
// How long a launch looks for the copy holding the lock to answer: it listens
// a moment after taking the lock, a restarted copy once its process is up.
constexpr int kFindRunningCopyMs = 10000;
constexpr int kRetryMs = 50;
// A hand-over connection must bring its whole message within this time.
constexpr int kFrameMs = 5000;
constexpr char kAck = '\x01';

QString systemMessage(int code)
{
    return QString::fromStdString(std::system_category().message(code));
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, InstanceLock &lock, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath)), m_lock(lock)
{
}

SingleInstance::~SingleInstance() = default;

std::expected<QString, QString> SingleInstance::socketPathFor(const QString &identifier, const QString &dataFolder)
{
    // The runtime folder is the user's own (mode 0700), so the socket is too.
    // Without one (su, some ssh and cron logins, or a shared fallback folder
    // that another account made) a private folder of our own serves.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + u'/' + identifier + QStringLiteral(".instance");
    const QString folder = dataFolder + QStringLiteral("/runtime");
    if (!makePrivateFolder(folder))
        return std::unexpected(QStringLiteral("could not make the private folder ") + folder);
    return folder + QStringLiteral("/instance");
}

SingleInstance::Outcome SingleInstance::start(const HandOver &self)
{
    const QDeadlineTimer deadline(kFindRunningCopyMs);
    for (;;) {
        // Whatever socket is left at the path belongs to a copy that has
        // ended: the lock would still be held otherwise.
        if (m_lock.tryLock())
            return bindAndListen() ? Outcome::Primary : Outcome::Failed;
        if (const Attempt attempt = handOver(self); attempt != Attempt::NoServer)
            return attempt == Attempt::HandedOver ? Outcome::HandedOver : Outcome::Unreachable;
        if (deadline.hasExpired())
            return Outcome::Unreachable;
        QThread::msleep(kRetryMs);
    }
}

SingleInstance::Outcome SingleInstance::takeOver(const HandOver &self, int inheritedSocket, int waitMs)
{
    if (auto socket = ListeningSocket::adopt(inheritedSocket, m_path)) {
        listen(std::move(*socket));
    } else {
        if (m_lock.tryLock())
            return bindAndListen() ? Outcome::Primary : Outcome::Failed;
        // Nothing was left to this copy: a copy that answers now is the one
        // that runs.
        if (const Attempt attempt = handOver(self); attempt != Attempt::NoServer)
            return attempt == Attempt::HandedOver ? Outcome::HandedOver : Outcome::Unreachable;
        if (!bindAndListen())
            return Outcome::Failed;
    }
    if (m_lock.tryLock())
        return Outcome::Primary;

    // Launches are answered, and their hand-overs kept, while the copy before
    // this one finishes.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (m_lock.tryLock())
            loop.quit();
    });
    poll.start(kRetryMs);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return m_lock.tryLock() ? Outcome::Primary : Outcome::StillRunning;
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

bool SingleInstance::bindAndListen()
{
    auto socket = ListeningSocket::bind(m_path);
    if (!socket) {
        m_failure = QStringLiteral("could not listen at %1: %2").arg(m_path, systemMessage(socket.error()));
        return false;
    }
    listen(std::move(*socket));
    return true;
}

void SingleInstance::listen(ListeningSocket socket)
{
    m_listener.emplace(std::move(socket));
    m_notifier = new QSocketNotifier(m_listener->fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
}

void SingleInstance::acceptConnections()
{
    for (int fd; (fd = m_listener->accept()) >= 0;) {
        auto *socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket *socket)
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
        socket->write(&kAck, 1);
        socket->flush();
        socket->disconnectFromServer();
        deliver(*message);
    });
}

void SingleInstance::deliver(const HandOver &message)
{
    if (m_delivering)
        Q_EMIT secondInstance(message);
    else
        m_pending << message;
}

void SingleInstance::startDelivering()
{
    m_delivering = true;
    for (const HandOver &message : std::exchange(m_pending, {}))
        Q_EMIT secondInstance(message);
}

int SingleInstance::handOffSocket()
{
    if (!m_listener)
        return -1;
    delete m_notifier;
    m_notifier = nullptr;
    return m_listener->handOff();
}

} // namespace folio
