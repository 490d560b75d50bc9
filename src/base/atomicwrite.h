#pragma once

#include "base/filedescriptor.h"

#include <QByteArray>
#include <QByteArrayView>

#include <dirent.h>

#include <expected>
#include <memory>

namespace folio {

/// The entries of an open folder, read through a duplicate of its descriptor
/// (fdopendir takes its descriptor over, so each has one owner).
using Listing = std::unique_ptr<DIR, int (*)(DIR *)>;
[[nodiscard]] std::expected<Listing, int> listFolder(int folderFd);

/// Whether `name` is one of our temporary write files (".quillhaven-<hex>.partial").
[[nodiscard]] bool isPartialName(QByteArrayView name);

/// Removes a temporary file of ours that a killed write left behind; a write
/// in progress is never that old. Links and folders of that name stay.
void removeIfStalePartial(int folderFd, const char *name);

/// Removes every stale temporary file of ours from the open folder.
void sweepStalePartials(int folderFd);

/// Creates a new temporary file of ours in the open folder, exclusively
/// (never through a link, never over another file), with `mode`. Gives its
/// name and descriptor, or the errno.
struct PartialFile {
    QByteArray name;
    FileDescriptor fd;
};
[[nodiscard]] std::expected<PartialFile, int> createPartialAt(int folderFd, unsigned mode);

/// Writes `data` as the whole file `fileName` of the open folder: to a
/// temporary file beside it, synced, then renamed over the name, so that the
/// old file stays whole until the new one is on disk and a link at the name
/// is replaced rather than written through. A replaced file keeps its
/// permissions, unless `access` makes it the user's alone (mode 0600 whatever
/// the umask). Gives the errno of the failing step; a failure leaves no
/// temporary file.
enum class FileAccess { AsBefore, OwnerOnly };
[[nodiscard]] std::expected<void, int> replaceFileAt(int folderFd, const QByteArray &fileName, const QByteArray &data,
                                                     FileAccess access = FileAccess::AsBefore);

/// replaceFileAt for a full path.
[[nodiscard]] std::expected<void, int> replaceFile(const QByteArray &path, const QByteArray &data);

} // namespace folio
