#pragma once

#include "base/filedescriptor.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

#include <sys/types.h>

namespace folio {

/// A listening local (Unix-domain) socket bound at a path. When it goes it
/// removes the path, but only while the path still names the socket it
/// bound: a socket bound there since by someone else stays.
class ListeningSocket final {
public:
    ListeningSocket(ListeningSocket &&other) noexcept;
    ListeningSocket &operator=(ListeningSocket &&) = delete;
    ListeningSocket(const ListeningSocket &) = delete;
    ~ListeningSocket();

    /// Binds at `path`, in place of whatever socket file is there, readable
    /// and writable by the user only; gives the errno on failure.
    [[nodiscard]] static std::expected<ListeningSocket, int> bind(const QString &path);
    /// Takes over a socket that the copy before this one left open for it;
    /// empty when `fd` is not a socket listening at `path`.
    [[nodiscard]] static std::optional<ListeningSocket> adopt(int fd, const QString &path);

    [[nodiscard]] int fd() const { return m_fd.get(); }
    /// The descriptor of the next waiting connection (non-blocking), or -1.
    [[nodiscard]] int accept();
    /// Leaves the socket open across exec for a restarted copy, which takes
    /// the path over; this one no longer removes it. Gives the descriptor.
    [[nodiscard]] int handOff();

private:
    ListeningSocket(FileDescriptor fd, QByteArray path);

    FileDescriptor m_fd;
    QByteArray m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_ownsPath = true;
};

} // namespace folio
