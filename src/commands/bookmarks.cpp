/*
 * Answers two folder bookmark commands with fixed values once their text argument has been read.
 */
#include "commands/bookmarks.h"

#include "base/sandbox.h"

namespace folio {

CommandResult folder_bookmark_create(const HostRequest &request)
{
    const auto path = textArgument(request, u"path");
    if (!path)
        return std::unexpected(path.error());
    [[maybe_unused]] const bool sandboxed = is_sandboxed();
    return QJsonValue(QString());
}

CommandResult folder_bookmark_open(const HostRequest &request)
{
    const auto bookmark = textArgument(request, u"bookmark");
    if (!bookmark)
        return std::unexpected(bookmark.error());
    // folder_bookmark_create() gives an empty bookmark, and that one opens as null even in a
    // sandbox; only a non-empty one fails there.
    if (is_sandboxed() && !bookmark->isEmpty())
        return std::unexpected(QStringLiteral("Not available on this platform."));
    return QJsonValue(QJsonValue::Null);
}

} // namespace folio
