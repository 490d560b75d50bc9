#include "shell/opener.h"

#include "base/buildsettings.h"
#include "platform/reveal.h"
#include "shell/capabilities.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace folio {
namespace {

// Test builds only: record what would have been handed to the desktop.
bool logForTests([[maybe_unused]] const QString &line)
{
#if FOLIO_TEST_BUILD
    const QString path = qEnvironmentVariable("FOLIO_TEST_OPENER_LOG");
    if (path.isEmpty())
        return false;
    QFile log(path);
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((line + u'\n').toUtf8());
    return true;
#else
    return false;
#endif
}

} // namespace

std::expected<void, QString> Opener::openUrl(const QString &url)
{
    // Checked here as well as in the page: a page that skipped its own check
    // still cannot hand file: or custom-scheme URLs to the desktop.
    if (!isOpenerUrlInScope(url))
        return std::unexpected(QStringLiteral("Not allowed to open %1").arg(url));
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::unexpected(QStringLiteral("Not a valid URL: %1").arg(url));
    if (logForTests(QStringLiteral("open ") + url))
        return {};
    if (!QDesktopServices::openUrl(parsed))
        return std::unexpected(QStringLiteral("Could not open %1").arg(url));
    return {};
}

std::expected<void, QString> Opener::revealItem(const QString &path)
{
    const QFileInfo item(path);
    if (path.isEmpty() || !item.exists())
        return std::unexpected(QStringLiteral("Could not show %1: it does not exist").arg(path));
    const QString absolute = QDir::cleanPath(item.absoluteFilePath());
    if (logForTests(QStringLiteral("reveal ") + absolute))
        return {};
    if (!revealInFileManager(absolute))
        return std::unexpected(QStringLiteral("Could not show %1").arg(path));
    return {};
}

} // namespace folio
