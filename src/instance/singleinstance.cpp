#include "instance/singleinstance.h"

#include "instance/handoverlistener.h"
#include "platform/instancelock.h"
#include "platform/privatefolder.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <system_error>

namespace folio {
namespace {

constexpr int kConnectMs = 3000;
constexpr int kAnswerMs = 10000;
// How long a launch looks for the copy holding the lock to answer: it listens
// a moment after taking the lock, a restarted copy once its process is up.
constexpr int kFindRunningCopyMs = 10000;
constexpr int kRetryMs = 50;

QString systemMessage(int code)
{
    return QString::fromStdString(std::system_category().message(code));
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, InstanceLock &lock, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath)), m_lock(lock)
{
}

SingleInstance::~SingleInstance()
{
    if (!m_thread)
        return;
    // The listener's sockets and notifier belong to its thread: they go there.
    QMetaObject::invokeMethod(
        m_listener, [listener = m_listener] { delete listener; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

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
    // Launches are answered, and their hand-overs kept, while the copy before
    // this one finishes.
    const QDeadlineTimer deadline(waitMs);
    while (!m_lock.tryLock()) {
        if (deadline.hasExpired())
            return Outcome::StillRunning;
        QThread::msleep(kRetryMs);
    }
    return Outcome::Primary;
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
    return socket.getChar(&answer) && answer == handover::kAck ? Attempt::HandedOver : Attempt::Unreachable;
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
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("hand-over listener"));
    m_listener = new HandOverListener(std::move(socket));
    m_listener->moveToThread(m_thread.get());
    // Queued onto this object's thread, where the page's side is.
    qRegisterMetaType<HandOver>();
    connect(m_listener, &HandOverListener::received, this, &SingleInstance::deliver);
    m_thread->start();
    QMetaObject::invokeMethod(m_listener, &HandOverListener::start);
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
    int fd = -1;
    if (m_listener) {
        QMetaObject::invokeMethod(
            m_listener, [this, &fd] { fd = m_listener->handOff(); }, Qt::BlockingQueuedConnection);
    }
    return fd;
}

} // namespace folio
