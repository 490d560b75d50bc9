/*
 * Checks who owns a Unix socket's path: the object that bound or adopted it removes the file when
 * it goes, unless the path has since passed to another socket or been handed off. Real clients
 * connect to show that a listener is behind the name.
 */
#include "platform/listeningsocket.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using folio::ListeningSocket;

bool exists(const QString &path)
{
    struct stat info {};
    // lstat looks at the entry itself, so a socket file counts even when nobody listens.
    return ::lstat(path.toLocal8Bit().constData(), &info) == 0;
}

/// Whether a client reaches a socket listening at `path`.
bool connects(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the copied path stays terminated; it must be shorter than sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Turns the result into an optional, which lets a test destroy the socket at a chosen moment with
// reset().
std::optional<ListeningSocket> bound(const QString &path)
{
    auto socket = ListeningSocket::bind(path);
    if (!socket)
        return std::nullopt;
    return std::optional<ListeningSocket>(std::move(*socket));
}

class ListeningSockets : public ::testing::Test {
protected:
    QTemporaryDir m_temp;
    QString m_path = m_temp.filePath(QStringLiteral("app.instance"));
};

TEST_F(ListeningSockets, RemoveTheirPathOnlyWhileItStillNamesThem)
{
    auto first = bound(m_path);
    ASSERT_TRUE(first);
    // Another socket is bound at the path since; the first one going must
    // not take it along.
    auto second = bound(m_path);
    ASSERT_TRUE(second);
    first.reset();
    EXPECT_TRUE(exists(m_path));
    EXPECT_TRUE(connects(m_path));
    // The client has already closed, but its connection still waits in the queue, so accept()
    // returns at once.
    const int connection = second->accept();
    EXPECT_GE(connection, 0);
    ::close(connection);
    second.reset();
    EXPECT_FALSE(exists(m_path));
}

TEST_F(ListeningSockets, PassToARestartedCopyWithTheirPath)
{
    auto old = bound(m_path);
    ASSERT_TRUE(old);
    const int handed = old->handOff();
    // Checked before dup(), which clears the flag on its copy anyway.
    EXPECT_EQ(::fcntl(handed, F_GETFD) & FD_CLOEXEC, 0);
    // What the restarted copy inherits outlives the copy that started it.
    const int inherited = ::dup(handed);
    old.reset();
    EXPECT_TRUE(exists(m_path));

    auto adopted = ListeningSocket::adopt(inherited, m_path);
    ASSERT_TRUE(adopted);
    // Adopting must set close-on-exec again, or later child processes would inherit the socket.
    EXPECT_NE(::fcntl(adopted->fd(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_TRUE(connects(m_path));
    const int connection = adopted->accept();
    EXPECT_GE(connection, 0);
    ::close(connection);
    adopted.reset();
    EXPECT_FALSE(exists(m_path));
}

TEST_F(ListeningSockets, AdoptOnlyASocketListeningAtTheirPath)
{
    auto other = bound(m_temp.filePath(QStringLiteral("other.instance")));
    ASSERT_TRUE(other);
    const int file = ::open(m_temp.filePath(QStringLiteral("plain")).toLocal8Bit().constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const int unbound = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // No descriptor, a plain file, a socket never bound, and a listener at a different path.
    for (const int fd : {-1, file, unbound, ::dup(other->fd())})
        EXPECT_FALSE(ListeningSocket::adopt(fd, m_path)) << fd;
}

TEST_F(ListeningSockets, RefuseAPathTooLongForASocket)
{
    // The name alone exceeds the 108 bytes Linux allows for a socket path.
    const auto socket = ListeningSocket::bind(m_temp.filePath(QString(120, u'x')));
    ASSERT_FALSE(socket);
    EXPECT_EQ(socket.error(), ENAMETOOLONG);
}

} // namespace
