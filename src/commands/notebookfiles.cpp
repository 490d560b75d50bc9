#include "commands/notebookfiles.h"

#include "base/atomicwrite.h"
#include "base/filedescriptor.h"
#include "base/oserror.h"
#include "base/percentdecode.h"

#include <QJsonArray>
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
