/*
 * Repeats write() until a whole buffer is written or a write fails.
 */
#include "base/posixfile.h"

#include <cerrno>

#include <unistd.h>

namespace folio {

bool writeAll(int fd, const QByteArray &data)
{
    const char *cursor = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, cursor, size_t(left));
        if (written < 0) {
            // An interrupted call wrote nothing, so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        cursor += written;
        left -= written;
    }
    return true;
}

} // namespace folio
