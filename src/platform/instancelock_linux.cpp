#include "platform/instancelock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace folio {

std::expected<InstanceLock, int> InstanceLock::open(const QString &path)
{
    // Close-on-exec: a restarted copy must not inherit the lock of the copy
    // that starts it, or it could never tell when that one has ended.
    FileDescriptor fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.isValid())
        return std::unexpected(errno);
    return InstanceLock(std::move(fd));
}

bool InstanceLock::tryLock()
{
    if (!m_locked) {
        int result;
        do
            result = ::flock(m_fd.get(), LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        m_locked = result == 0;
    }
    return m_locked;
}

void InstanceLock::unlock()
{
    if (m_locked)
        ::flock(m_fd.get(), LOCK_UN);
    m_locked = false;
}

} // namespace folio
