/*
 * Creates or takes over a listening Unix-domain socket, and removes its path when the owner goes.
 * bind() and adopt() both end in the private constructor, which records the device and inode found
 * at the path; the destructor compares them with what is there before it unlinks. Moving or
 * handing off clears the ownership flag, so the object left behind does not touch the path.
 */
#include "platform/listeningsocket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace folio {
namespace {

constexpr int kBacklog = 16;

std::optional<sockaddr_un> addressOf(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The size test leaves room for the terminating zero, which comes from the zeroed struct: with
    // Linux's 108-byte sun_path, 107 bytes pass and 108 are refused.
    if (path.isEmpty() || path.contains('\0') || size_t(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

} // namespace

ListeningSocket::ListeningSocket(FileDescriptor fd, QByteArray path) : m_fd(std::move(fd)), m_path(std::move(path))
{
    struct stat info {};
    if (::lstat(m_path.constData(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

ListeningSocket::ListeningSocket(ListeningSocket &&other) noexcept
    : m_fd(std::move(other.m_fd)), m_path(std::move(other.m_path)), m_device(other.m_device), m_inode(other.m_inode),
      m_ownsPath(std::exchange(other.m_ownsPath, false))
{
}

ListeningSocket::~ListeningSocket()
{
    if (!m_ownsPath || !m_fd.isValid())
        return;
    struct stat info {};
    if (::lstat(m_path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_dev == m_device
        && info.st_ino == m_inode)
        ::unlink(m_path.constData());
}

std::expected<ListeningSocket, int> ListeningSocket::bind(const QString &path)
{
    const QByteArray bytes = path.toLocal8Bit();
    const auto address = addressOf(bytes);
    if (!address)
        return std::unexpected(ENAMETOOLONG);
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.isValid())
        return std::unexpected(errno);
    struct stat info {};
    // A socket file left at the path would make bind() fail with EADDRINUSE. Any other kind of
    // file is kept, and bind() then reports it.
    if (::lstat(bytes.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(bytes.constData());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0)
        return std::unexpected(errno);
    ::chmod(bytes.constData(), 0600);
    if (::listen(fd.get(), kBacklog) != 0) {
        // Saved first, since unlink() may overwrite errno.
        const int code = errno;
        ::unlink(bytes.constData());
        return std::unexpected(code);
    }
    return ListeningSocket(std::move(fd), bytes);
}

std::optional<ListeningSocket> ListeningSocket::adopt(int fd, const QString &path)
{
    if (fd < 0)
        return std::nullopt;
    FileDescriptor owned(fd);
    const QByteArray bytes = path.toLocal8Bit();
    int listening = 0;
    socklen_t size = sizeof listening;
    sockaddr_un bound{};
    socklen_t boundSize = sizeof bound;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &boundSize) != 0 || bound.sun_family != AF_UNIX
        || ::strncmp(bound.sun_path, bytes.constData(), sizeof bound.sun_path) != 0)
        return std::nullopt;
    // handOff() cleared close-on-exec so that the descriptor could cross exec; it is set again so
    // that programs started later do not inherit the socket. Non-blocking mode keeps accept() from
    // waiting.
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
        return std::nullopt;
    return ListeningSocket(std::move(owned), bytes);
}

int ListeningSocket::accept()
{
    int fd;
    do
        fd = ::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    // -1 stands both for no waiting connection and for a failed call; errno tells them apart.
    return fd;
}

int ListeningSocket::handOff()
{
    m_ownsPath = false;
    ::fcntl(m_fd.get(), F_SETFD, 0);
    return m_fd.get();
}

} // namespace folio
