/*
 * Starts printing through a script in the calling page and answers null without learning how the
 * script ended.
 */
#include "commands/printing.h"

#include <QWebEnginePage>

namespace folio {

CommandResult print_webview(const HostRequest &request)
{
    if (request.page == nullptr)
        return std::unexpected(QStringLiteral("The window's web view is not available"));
    request.page->runJavaScript(QStringLiteral("window.print()"));
    return QJsonValue(QJsonValue::Null);
}

} // namespace folio
