#pragma once

#include "base/filedescriptor.h"

#include <QString>

#include <expected>

namespace folio {

/// An exclusive lock on a file (flock) that decides which copy of the program
/// runs on a profile. Once taken it is held until the object goes; the
/// system lets go of it when the process ends, however it ends.
class InstanceLock final {
public:
    /// Opens the lock file, creating it; gives the errno on failure.
    [[nodiscard]] static std::expected<InstanceLock, int> open(const QString &path);

    /// Takes the lock when no other process holds it; never waits.
    bool tryLock();
    [[nodiscard]] bool isLocked() const { return m_locked; }
    /// Lets go of the lock while keeping the file open.
    void unlock();

private:
    explicit InstanceLock(FileDescriptor fd) : m_fd(std::move(fd)) {}

    FileDescriptor m_fd;
    bool m_locked = false;
};

} // namespace folio
