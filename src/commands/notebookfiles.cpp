#include "commands/notebookfiles.h"

#include "base/posixfile.h"
#include "base/oserror.h"
#include "base/percentdecode.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype kMaxNameBytes = 220;
constexpr qint64 kMaxDiaryBytes = 209'715'200;

// Temporary files of a write: ".quillhaven-", 1 to 16 lower-case hex digits,
// ".partial". One this old was left by a write that never finished.
constexpr QByteArrayView kPartialPrefix(".quillhaven-");
constexpr QByteArrayView kPartialSuffix(".partial");
constexpr qsizetype kPartialMaxDigits = 16;
constexpr time_t kStalePartialSeconds = 10 * 60;

const QString kFolderError = u"The notebooks folder is missing or cannot be reached."_s;
const QString kInvalidName = u"Invalid file name"_s;
const QString kNotUtf8 = u"stream did not contain valid UTF-8"_s;

// A NUL would silently cut the path short at the system call.
std::optional<QByteArray> pathBytes(const QString &path)
{
    if (path.contains(QChar(u'\0')))
        return std::nullopt;
    return path.toUtf8();
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    if (!bytes.isValidUtf8())
        return std::nullopt;
    // A leading byte-order mark stays part of the text, as the file holds it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool endsWithExtension(const QString &text, QStringView extension)
{
    return text.toLower().endsWith(extension);
}

/// Opens the notebooks folder for *at() calls, following a link to the folder
/// itself; the system's reason is not reported.
std::expected<int, QString> openNotebooksFolder(const QString &dir)
{
    const auto bytes = pathBytes(dir);
    if (!bytes)
        return std::unexpected(kFolderError);
    const int fd = ::open(bytes->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(kFolderError);
    return fd;
}

bool isVisibleAsciiHeader(const QByteArray &value)
{
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7e))
            return false;
    }
    return true;
}

/// The entries of an open folder. fdopendir takes its descriptor over, so the
/// listing reads through a duplicate and each has one owner.
using Listing = std::unique_ptr<DIR, int (*)(DIR *)>;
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
    return Listing(listing, ::closedir);
}

QByteArray partialName(quint64 random)
{
    return kPartialPrefix.toByteArray() + QByteArray::number(random, 16) + kPartialSuffix.toByteArray();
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

/// Removes a temporary file of ours that a killed write left behind; a write
/// in progress is never that old. Links and folders of that name stay.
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

/// Writes the whole file beside the target and renames it over the target, so
/// that the old file stays whole until the new one is on disk, and a link at
/// the target is replaced rather than written through. Gives the errno of the
/// failing step.
std::expected<void, int> replaceFile(const QByteArray &path, const QByteArray &data)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    const QByteArray fileName = path.mid(slash + 1);

    FileDescriptor folderFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isValid())
        return std::unexpected(errno);
    sweepStalePartials(folderFd.get());

    // A file the user may not write stays as it is, although the folder would
    // let a rename replace it. A file that is replaced keeps its permissions;
    // a new one gets the umask's.
    struct stat old {};
    const bool replacesFile =
        ::fstatat(folderFd.get(), fileName.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (replacesFile && ::faccessat(folderFd.get(), fileName.constData(), W_OK, AT_EACCESS) != 0)
        return std::unexpected(errno);

    // The temporary name never ends in ".diary", so no folder listing takes a
    // half-written file for a notebook.
    QByteArray tempName;
    FileDescriptor temp;
    for (int attempt = 0; attempt < 16 && !temp.isValid(); ++attempt) {
        tempName = partialName(QRandomGenerator::global()->generate64());
        temp.reset(::openat(folderFd.get(), tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!temp.isValid() && errno != EEXIST)
            return std::unexpected(errno);
    }
    if (!temp.isValid())
        return std::unexpected(EEXIST);

    const auto fail = [&](int code) -> std::expected<void, int> {
        temp.close();
        ::unlinkat(folderFd.get(), tempName.constData(), 0);
        return std::unexpected(code);
    };

    if (replacesFile && ::fchmod(temp.get(), old.st_mode & 07777) != 0)
        return fail(errno);
    if (!writeAll(temp.get(), data) || ::fsync(temp.get()) != 0)
        return fail(errno);
    if (!temp.close())
        return fail(errno);
    if (::renameat(folderFd.get(), tempName.constData(), folderFd.get(), fileName.constData()) != 0)
        return fail(errno);
    // The rename itself is on disk only once the folder is.
    ::fsync(folderFd.get());
    return {};
}

/// The `dir` and `name` arguments, taken in that order.
std::expected<std::pair<QString, QString>, QString> folderAndName(const HostRequest &request)
{
    const auto dir = textArgument(request, u"dir");
    if (!dir)
        return std::unexpected(dir.error());
    const auto name = textArgument(request, u"name");
    if (!name)
        return std::unexpected(name.error());
    return std::pair{*dir, *name};
}

} // namespace

bool isValidDiaryName(const QString &name)
{
    const qsizetype bytes = name.toUtf8().size();
    if (bytes < 1 || bytes > kMaxNameBytes)
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u".."_s) || name.contains(QChar(u'\0')))
        return false;
    return endsWithExtension(name, u".diary");
}

NotebookFileResult listDiaries(const QString &dir)
{
    const auto opened = openNotebooksFolder(dir);
    if (!opened)
        return std::unexpected(opened.error());
    FileDescriptor folderFd(*opened);

    const auto listing = listFolder(folderFd.get());
    if (!listing)
        return std::unexpected(u"Could not read the folder: "_s + osError(listing.error()));

    QJsonArray result;
    while (const dirent *entry = ::readdir(listing->get())) {
        if (isPartialName(entry->d_name)) {
            removeIfStalePartial(folderFd.get(), entry->d_name);
            continue;
        }
        // A name that is not UTF-8 could never be asked for again by name.
        const auto name = strictUtf8(QByteArray(entry->d_name));
        if (!name || !isValidDiaryName(*name))
            continue;
        // Links and folders are left out, whatever they point to.
        struct stat info {};
        if (::fstatat(folderFd.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        const qint64 seconds = info.st_mtim.tv_sec < 0 ? 0 : qint64(info.st_mtim.tv_sec);
        result.append(QJsonArray{*name, seconds});
    }
    return result;
}

NotebookFileResult readDiary(const QString &dir, const QString &name)
{
    if (!isValidDiaryName(name))
        return std::unexpected(kInvalidName);
    const auto opened = openNotebooksFolder(dir);
    if (!opened)
        return std::unexpected(opened.error());
    FileDescriptor folderFd(*opened);

    const QString readError = u"Could not read "_s + name + u": "_s;
    // Relative to the folder and never through a link, so a link put in place
    // of a listed file cannot lead the read elsewhere; non-blocking so that a
    // pipe cannot hold the window.
    FileDescriptor file(
        ::openat(folderFd.get(), name.toUtf8().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isValid())
        return std::unexpected(readError + lastOsError());
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return std::unexpected(readError + lastOsError());
    if (info.st_size > kMaxDiaryBytes)
        return std::unexpected(name + u" is too large to restore."_s);

    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(readError + lastOsError());
        }
        if (got == 0)
            break;
        bytes.append(chunk, got);
        // The file may have grown since it was measured.
        if (bytes.size() > kMaxDiaryBytes)
            return std::unexpected(name + u" is too large to restore."_s);
    }
    const auto text = strictUtf8(bytes);
    if (!text)
        return std::unexpected(readError + kNotUtf8);
    return QJsonValue(*text);
}

NotebookFileResult removeDiary(const QString &dir, const QString &name)
{
    if (!isValidDiaryName(name))
        return std::unexpected(kInvalidName);
    const auto opened = openNotebooksFolder(dir);
    if (!opened)
        return std::unexpected(opened.error());
    FileDescriptor folderFd(*opened);

    // unlinkat without AT_REMOVEDIR never takes a folder of that name along.
    if (::unlinkat(folderFd.get(), name.toUtf8().constData(), 0) != 0 && errno != ENOENT)
        return std::unexpected(u"Could not remove "_s + name + u": "_s + lastOsError());
    return QJsonValue(QJsonValue::Null);
}

NotebookFileResult writeFileAt(const std::optional<QByteArray> &pathHeader, const std::optional<QByteArray> &body)
{
    if (!pathHeader || !isVisibleAsciiHeader(*pathHeader))
        return std::unexpected(u"Missing file path"_s);
    const QString path = percent_decode(*pathHeader);
    if (!endsWithExtension(path, u".diary") && !endsWithExtension(path, u".pdf"))
        return std::unexpected(u"Only .diary and .pdf files can be written."_s);
    if (!body)
        return std::unexpected(u"Expected raw file bytes"_s);

    const QString writeError = u"Could not write "_s + path + u": "_s;
    // Only a full path the user chose: a relative one would land wherever the
    // process happens to run.
    const auto bytes = pathBytes(path);
    if (!bytes || !bytes->startsWith('/'))
        return std::unexpected(writeError + osError(EINVAL));
    const auto written = replaceFile(*bytes, *body);
    if (!written)
        return std::unexpected(writeError + osError(written.error()));
    return QJsonValue(QJsonValue::Null);
}

CommandResult list_diaries(const HostRequest &request)
{
    const auto dir = textArgument(request, u"dir");
    if (!dir)
        return std::unexpected(dir.error());
    return listDiaries(*dir);
}

CommandResult read_diary(const HostRequest &request)
{
    const auto arguments = folderAndName(request);
    if (!arguments)
        return std::unexpected(arguments.error());
    return readDiary(arguments->first, arguments->second);
}

CommandResult call_remove_diary(const HostRequest &request)
{
    const auto arguments = folderAndName(request);
    if (!arguments)
        return std::unexpected(arguments.error());
    return removeDiary(arguments->first, arguments->second);
}

CommandResult call_write_file_at(const HostRequest &request)
{
    const auto header = request.headers.constFind(u"x-path"_s);
    const std::optional<QByteArray> path =
        header == request.headers.constEnd() ? std::nullopt : std::optional<QByteArray>(*header);
    const std::optional<QByteArray> body =
        request.hasRawBody() ? std::optional<QByteArray>(std::get<QByteArray>(request.body)) : std::nullopt;
    return writeFileAt(path, body);
}

} // namespace folio
