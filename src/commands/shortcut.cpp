#include "commands/shortcut.h"

#include "base/oserror.h"
#include "base/posixfile.h"
#include "base/sandbox.h"
#include "platform/shortcutfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/uchar.h>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSandboxed = u"Desktop shortcuts are not available in the Mac App Store version."_s;
const QString kInvalidId = u"Invalid notebook id"_s;
const QString kUnknownPath = u"unknown path"_s;
const QString kNoDesktopFolder = u"The desktop folder %1 does not exist."_s;
const QString kCreateFailed = u"Could not create the shortcut: "_s;
const QString kFallbackTitle = u"Notebook"_s;
const QString kDeepLinkPrefix = u"folioverse://open/"_s;

constexpr qsizetype kMaxFileNameBytes = 255;
// Far beyond any real Desktop; only a folder that answers "exists" to every
// name could reach it, and the window must not hang on one.
constexpr int kMaxAttempts = 100'000;

bool isValidId(const QString &id)
{
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

qsizetype utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

/// The longest start of `text` whose UTF-8 form has at most `maxBytes`,
/// never ending inside a code point.
QString cutToBytes(const QString &text, qsizetype maxBytes)
{
    QString out;
    qsizetype bytes = 0;
    for (const uint codePoint : text.toUcs4()) {
        const auto c = char32_t(codePoint);
        bytes += utf8Length(c);
        if (bytes > maxBytes)
            break;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

/// The XDG desktop folder (the user-dirs entry, else ~/Desktop). One the
/// user's settings name but that is not there is named in the error: the
/// user can make it, or point the setting elsewhere.
std::expected<QString, QString> desktopFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty())
        return std::unexpected(kUnknownPath);
    if (!QFileInfo(folder).isDir())
        return std::unexpected(kNoDesktopFolder.arg(folder));
    return folder;
}

enum class Created { Written, Taken };

/// Creates `name` in the folder only when no file, folder or link of that name
/// exists (a dangling link counts and is never followed), and writes it
/// whole; a file it cannot finish is removed again.
std::expected<Created, int> createNew(int folderFd, const QByteArray &name, const QByteArray &content)
{
    FileDescriptor file(
        ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kShortcutFileMode));
    if (!file.isValid()) {
        if (errno == EEXIST)
            return Created::Taken;
        return std::unexpected(errno);
    }
    // The umask must not take the run bit away.
    if (::fchmod(file.get(), kShortcutFileMode) != 0 || !writeAll(file.get(), content) || !file.close()) {
        const int code = errno;
        file.close();
        ::unlinkat(folderFd, name.constData(), 0);
        return std::unexpected(code);
    }
    return Created::Written;
}

} // namespace

char32_t map_shortcut_title_char(char32_t c)
{
    if (c == U' ' || c == U'#' || c == U'-' || c == U'_')
        return c;
    const auto codePoint = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(codePoint, UCHAR_ALPHABETIC))
        return c;
    switch (u_charType(codePoint)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return c;
    default:
        return U'_';
    }
}

QString shortcutTitle(const QString &title)
{
    // toUcs4 walks code points; a lone surrogate comes out as U+FFFD and
    // becomes one "_".
    QString mapped;
    for (const uint c : title.toUcs4()) {
        const char32_t kept = map_shortcut_title_char(c);
        mapped += QString::fromUcs4(&kept, 1);
    }
    const QString trimmed = mapped.trimmed();
    return trimmed.isEmpty() ? kFallbackTitle : trimmed;
}

QString shortcutFileName(const QString &shortcutTitle, int attempt)
{
    const QString ending =
        (attempt > 1 ? u" ("_s + QString::number(attempt) + u')' : QString()) + kShortcutFileExtension.toString();
    // A cut can end on a space, which would stand before the number.
    const QString base = cutToBytes(shortcutTitle, kMaxFileNameBytes - ending.toUtf8().size()).trimmed();
    return base + ending;
}

CommandResult createShortcut(const QString &programPath, const QString &id, const QString &title)
{
    if (is_sandboxed())
        return std::unexpected(kSandboxed);
    if (!isValidId(id))
        return std::unexpected(kInvalidId);
    const auto desktop = desktopFolder();
    if (!desktop)
        return std::unexpected(desktop.error());

    const FileDescriptor folder(::open(desktop->toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return std::unexpected(kCreateFailed + lastOsError());

    const QByteArray content = shortcutFileContent(programPath, kDeepLinkPrefix + id, title);
    const QString base = shortcutTitle(title);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const QString name = shortcutFileName(base, attempt);
        const auto created = createNew(folder.get(), name.toUtf8(), content);
        if (!created)
            return std::unexpected(kCreateFailed + osError(created.error()));
        if (*created == Created::Written)
            return QJsonValue(*desktop + u'/' + name);
    }
    return std::unexpected(kCreateFailed + osError(EEXIST));
}

CommandResult create_shortcut(const HostRequest &request)
{
    const auto id = textArgument(request, u"id");
    if (!id)
        return std::unexpected(id.error());
    const auto title = textArgument(request, u"title");
    if (!title)
        return std::unexpected(title.error());
    return createShortcut(QCoreApplication::applicationFilePath(), *id, *title);
}

} // namespace folio
