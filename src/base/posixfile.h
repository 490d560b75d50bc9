#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

namespace folio {

/// An open file descriptor, closed when it goes.
class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(FileDescriptor)

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool isValid() const { return m_fd >= 0; }
    void reset(int fd)
    {
        close();
        m_fd = fd;
    }
    /// Closes now and tells whether the close itself succeeded (it can report
    /// a failed write on some file systems).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

/// Writes all of `data`, resuming after interrupted and partial writes;
/// false with errno set when a write fails.
[[nodiscard]] bool writeAll(int fd, const QByteArray &data);

} // namespace folio
