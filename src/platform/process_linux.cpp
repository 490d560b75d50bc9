#include "platform/process.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <climits>
#include <sys/types.h>
#include <unistd.h>

namespace folio {

bool waitForProcessEnd(long long pid, int timeoutMs)
{
    if (pid <= 0)
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    while (!(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

void closeInheritedDescriptors()
{
    ::close_range(3, UINT_MAX, 0);
}

} // namespace folio
