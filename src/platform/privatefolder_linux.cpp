/*
 * Creates a folder, or tightens an existing one, for one user.
 */
#include "platform/privatefolder.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace folio {

bool makePrivateFolder(const QString &path)
{
    const QByteArray bytes = path.toLocal8Bit();
    if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat() looks at a link itself, so a link to a folder is refused too.
    if (::lstat(bytes.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(bytes.constData(), 0700) == 0;
}

} // namespace folio
