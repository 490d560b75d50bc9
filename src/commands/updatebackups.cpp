#include "commands/updatebackups.h"

#include "base/atomicwrite.h"
#include "base/filedescriptor.h"
#include "base/oserror.h"
#include "base/percentdecode.h"

#include <QDir>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype kMaxPartLength = 80;
constexpr qsizetype kRunsKept = 3;
// Far deeper than a run folder ever is; a deeper tree is left rather than
// risk the stack.
constexpr int kMaxRemoveDepth = 32;
constexpr char kBackupsFolder[] = "update-backups";

bool map_backup_char(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U' ' || c == U'-'
           || c == U'.' || c == U'_';
}

std::optional<QByteArray> headerValue(const HostRequest &request, const QString &name)
{
    const auto found = request.headers.constFind(name);
    return found == request.headers.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
}

/// Opens the folder `name` inside `parentFd`, or none; a link in its place is
/// refused, never followed.
FileDescriptor openFolderAt(int parentFd, const QByteArray &name)
{
    return FileDescriptor(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

/// The copies are whole notebooks: their folders are the user's alone (mode
/// 0700 whatever the umask), and one that an older version left open to
/// others is closed.
void makeOwnerOnly(int folderFd)
{
    struct stat info {};
    if (::fstat(folderFd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0700)
        ::fchmod(folderFd, 0700);
}

/// Opens (creating it when missing) the private folder `name` inside
/// `parentFd`.
std::expected<FileDescriptor, int> openOrMakeFolder(int parentFd, const QByteArray &name)
{
    if (::mkdirat(parentFd, name.constData(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(errno);
    FileDescriptor folder = openFolderAt(parentFd, name);
    if (!folder.isValid())
        return std::unexpected(errno);
    makeOwnerOnly(folder.get());
    return folder;
}

bool isRealFolder(int parentFd, const char *name)
{
    struct stat info {};
    return ::fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

/// Removes the folder `name` of `parentFd` with what it holds. Links inside
/// are removed as links: what they point to stays whole.
void removeTree(int parentFd, const QByteArray &name, int depth)
{
    if (depth > kMaxRemoveDepth)
        return;
    FileDescriptor folder(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isValid())
        return;
    if (auto listing = listFolder(folder.get())) {
        while (const dirent *entry = ::readdir(listing->get())) {
            const QByteArray child(entry->d_name);
            if (child == "." || child == "..")
                continue;
            if (isRealFolder(folder.get(), entry->d_name))
                removeTree(folder.get(), child, depth + 1);
            else
                ::unlinkat(folder.get(), entry->d_name, 0);
        }
    }
    folder.close();
    ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
}

/// Which file each notebook of a run was written to: the same name sent
/// again in one run replaces its file, while another notebook whose name
/// sanitises alike gets a numbered file of its own.
QHash<QString, QByteArray> &filesOfRuns()
{
    static QHash<QString, QByteArray> files;
    return files;
}

bool nameTaken(int folderFd, const QByteArray &fileName)
{
    struct stat info {};
    return ::fstatat(folderFd, fileName.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

QByteArray chooseFileName(int runFd, const QString &runKey, const QString &name)
{
    auto &files = filesOfRuns();
    if (const auto known = files.constFind(runKey); known != files.constEnd())
        return *known;
    QByteArray fileName = name.toUtf8() + ".diary";
    for (int n = 2; nameTaken(runFd, fileName); ++n)
        fileName = name.toUtf8() + '-' + QByteArray::number(n) + ".diary";
    return fileName;
}

} // namespace

QString sanitize_backup_part(const QString &text)
{
    QString mapped;
    for (const char32_t c : text.toUcs4())
        mapped += map_backup_char(c) ? QChar(c) : u'_';
    qsizetype first = 0;
    qsizetype last = mapped.size();
    const auto trimmed = [](QChar c) { return c == u'.' || c == u' '; };
    while (first < last && trimmed(mapped[first]))
        ++first;
    while (last > first && trimmed(mapped[last - 1]))
        --last;
    if (first == last)
        return u"backup"_s;
    return mapped.mid(first, std::min(last - first, kMaxPartLength));
}

void prune_update_backups(int backupsFd, const QByteArray &current)
{
    const auto listing = listFolder(backupsFd);
    if (!listing)
        return;
    QList<QByteArray> runs;
    while (const dirent *entry = ::readdir(listing->get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || name == current || !name.isValidUtf8())
            continue;
        if (isRealFolder(backupsFd, entry->d_name))
            runs.append(name);
    }
    // The run being written is the newest whatever its name says (a clock
    // once set ahead sorts older runs above it): it is never removed, and the
    // highest of the others make up the rest.
    std::ranges::sort(runs);
    const qsizetype removed = std::max<qsizetype>(0, runs.size() - (kRunsKept - 1));
    for (qsizetype i = 0; i < removed; ++i)
        removeTree(backupsFd, runs[i], 0);
}

CommandResult writeUpdateBackup(const QString &dataFolder, const std::optional<QByteArray> &stampHeader,
                                const std::optional<QByteArray> &nameHeader, const std::optional<QByteArray> &body)
{
    if (!stampHeader || !isVisibleAsciiHeader(*stampHeader))
        return std::unexpected(u"Missing backup stamp"_s);
    const QString stamp = sanitize_backup_part(percent_decode(*stampHeader));
    if (!nameHeader || !isVisibleAsciiHeader(*nameHeader))
        return std::unexpected(u"Missing backup name"_s);
    const QString rawName = percent_decode(*nameHeader);
    const QString name = sanitize_backup_part(rawName);
    if (dataFolder.isEmpty() || dataFolder.contains(QChar(u'\0')))
        return std::unexpected(u"The application data folder could not be found."_s);

    const QString backupsPath = dataFolder + u'/' + QLatin1StringView(kBackupsFolder);
    const QString runPath = backupsPath + u'/' + stamp;
    const auto createError = [&](int code) { return u"Could not create "_s + runPath + u": "_s + osError(code); };
    if (!QDir().mkpath(dataFolder))
        return std::unexpected(createError(errno));
    FileDescriptor dataFd(::open(dataFolder.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dataFd.isValid())
        return std::unexpected(createError(errno));
    auto backupsFd = openOrMakeFolder(dataFd.get(), kBackupsFolder);
    if (!backupsFd)
        return std::unexpected(createError(backupsFd.error()));
    auto runFd = openOrMakeFolder(backupsFd->get(), stamp.toUtf8());
    if (!runFd)
        return std::unexpected(createError(runFd.error()));

    if (!body)
        return std::unexpected(u"Expected raw file bytes"_s);

    const QString runKey = stamp + u'\n' + rawName;
    const QByteArray fileName = chooseFileName(runFd->get(), runKey, name);
    const QString filePath = runPath + u'/' + QString::fromUtf8(fileName);
    if (const auto written = replaceFileAt(runFd->get(), fileName, *body, FileAccess::OwnerOnly); !written)
        return std::unexpected(u"Could not write "_s + filePath + u": "_s + osError(written.error()));
    filesOfRuns().insert(runKey, fileName);

    prune_update_backups(backupsFd->get(), stamp.toUtf8());
    return QJsonValue(filePath);
}

void closeUpdateBackups(const QString &dataFolder)
{
    const FileDescriptor dataFd(::open(dataFolder.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dataFd.isValid())
        return;
    const FileDescriptor backups = openFolderAt(dataFd.get(), kBackupsFolder);
    if (backups.isValid())
        makeOwnerOnly(backups.get());
}

CommandResult call_write_update_backup(const HostRequest &request, const QString &dataFolder)
{
    const std::optional<QByteArray> body =
        request.hasRawBody() ? std::optional<QByteArray>(std::get<QByteArray>(request.body)) : std::nullopt;
    return writeUpdateBackup(dataFolder, headerValue(request, u"x-stamp"_s), headerValue(request, u"x-name"_s), body);
}

} // namespace folio
