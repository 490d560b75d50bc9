#include "base/atomicwrite.h"

#include "base/filedescriptor.h"
#include "base/posixfile.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folio {
namespace {

// Temporary files of a write: ".quillhaven-", 1 to 16 lower-case hex digits,
// ".partial". One this old was left by a write that never finished.
constexpr QByteArrayView kPartialPrefix(".quillhaven-");
constexpr QByteArrayView kPartialSuffix(".partial");
constexpr qsizetype kPartialMaxDigits = 16;
constexpr time_t kStalePartialSeconds = 10 * 60;

QByteArray partialName(quint64 random)
{
    return kPartialPrefix.toByteArray() + QByteArray::number(random, 16) + kPartialSuffix.toByteArray();
}

} // namespace

std::expected<Listing, int> listFolder(int folderFd)
{
    const int listFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR *listing = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!listing) {
        const int code = errno;
        if (listFd >= 0)
            ::close(listFd);
        return std::unexpected(code);
    }
    // The duplicate shares its offset with the original: start from the top.
    ::rewinddir(listing);
    return Listing(listing, ::closedir);
}

bool isPartialName(QByteArrayView name)
{
    if (!name.startsWith(kPartialPrefix) || !name.endsWith(kPartialSuffix))
        return false;
    const QByteArrayView digits =
        name.sliced(kPartialPrefix.size(), name.size() - kPartialPrefix.size() - kPartialSuffix.size());
    return !digits.isEmpty() && digits.size() <= kPartialMaxDigits
           && std::ranges::all_of(digits, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void removeIfStalePartial(int folderFd, const char *name)
{
    struct stat info {};
    if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
        && info.st_mtim.tv_sec < ::time(nullptr) - kStalePartialSeconds)
        ::unlinkat(folderFd, name, 0);
}

void sweepStalePartials(int folderFd)
{
    const auto listing = listFolder(folderFd);
    if (!listing)
        return;
    while (const dirent *entry = ::readdir(listing->get())) {
        if (isPartialName(entry->d_name))
            removeIfStalePartial(folderFd, entry->d_name);
    }
}

std::expected<PartialFile, int> createPartialAt(int folderFd, unsigned mode)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        QByteArray name = partialName(QRandomGenerator::global()->generate64());
        FileDescriptor fd(::openat(folderFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.isValid())
            return PartialFile{std::move(name), std::move(fd)};
        if (errno != EEXIST)
            return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

std::expected<void, int> replaceFileAt(int folderFd, const QByteArray &fileName, const QByteArray &data,
                                       FileAccess access)
{
    const bool ownerOnly = access == FileAccess::OwnerOnly;
    sweepStalePartials(folderFd);

    // A file the user may not write stays as it is, although the folder would
    // let a rename replace it. A file that is replaced keeps its permissions;
    // a new one gets the umask's.
    struct stat old {};
    const bool replacesFile =
        ::fstatat(folderFd, fileName.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (replacesFile && ::faccessat(folderFd, fileName.constData(), W_OK, AT_EACCESS) != 0)
        return std::unexpected(errno);

    // The temporary name never ends in ".diary", so no folder listing takes a
    // half-written file for a notebook.
    auto partial = createPartialAt(folderFd, ownerOnly ? 0600 : 0666);
    if (!partial)
        return std::unexpected(partial.error());
    const QByteArray tempName = partial->name;
    FileDescriptor temp = std::move(partial->fd);

    const auto fail = [&](int code) -> std::expected<void, int> {
        temp.close();
        ::unlinkat(folderFd, tempName.constData(), 0);
        return std::unexpected(code);
    };

    if (ownerOnly ? ::fchmod(temp.get(), 0600) != 0 : replacesFile && ::fchmod(temp.get(), old.st_mode & 07777) != 0)
        return fail(errno);
    if (!writeAll(temp.get(), data) || ::fsync(temp.get()) != 0)
        return fail(errno);
    if (!temp.close())
        return fail(errno);
    if (::renameat(folderFd, tempName.constData(), folderFd, fileName.constData()) != 0)
        return fail(errno);
    // The rename itself is on disk only once the folder is.
    ::fsync(folderFd);
    return {};
}

std::expected<void, int> replaceFile(const QByteArray &path, const QByteArray &data)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    FileDescriptor folderFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isValid())
        return std::unexpected(errno);
    return replaceFileAt(folderFd.get(), path.mid(slash + 1), data);
}

} // namespace folio
