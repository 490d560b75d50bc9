#pragma once

#include <QtGlobal>

namespace folio {

/// An open file descriptor, closed when it goes.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor();
    Q_DISABLE_COPY(FileDescriptor)
    FileDescriptor(FileDescriptor &&other) noexcept;
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool isValid() const { return m_fd >= 0; }
    void reset(int fd);
    /// Gives the descriptor up without closing it.
    [[nodiscard]] int release();
    /// Closes now and tells whether the close itself succeeded (it can report
    /// a failed write on some file systems).
    bool close();

private:
    int m_fd;
};

} // namespace folio
