/*
 * Opens a TCP socket that only this machine can reach, lets the kernel pick its port, and moves
 * the listening descriptor into the responder while the port number goes back to the caller. The
 * steps depend on their order: the port is known only after bind, and the descriptor can't be used
 * here once it has been moved.
 */
#include "commands/signin.h"

#include "base/oserror.h"

#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace folio {

CommandResult oauth_listen(const HostRequest &, SignInEmitter emit, LoopbackTimings timings)
{
    FileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.isValid())
        return std::unexpected(lastOsError());
    const int reuse = 1;
    ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener.get(), SOMAXCONN) != 0)
        return std::unexpected(lastOsError());
    socklen_t length = sizeof address;
    if (::getsockname(listener.get(), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return std::unexpected(lastOsError());
    // The port arrives in network byte order: the bytes 0xC3 0x50 give 50000.
    const int port = ntohs(address.sin_port);
    // The current flags are read first so that adding O_NONBLOCK keeps the others.
    const int flags = ::fcntl(listener.get(), F_GETFL);
    if (flags < 0 || ::fcntl(listener.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return std::unexpected(lastOsError());
    try {
        startLoopbackResponder(std::move(listener), std::move(emit), timings);
    } catch (const std::system_error &error) {
        // The listener went with the thread that did not start.
        return std::unexpected(osError(error.code().value()));
    }
    return QJsonValue(port);
}

} // namespace folio
