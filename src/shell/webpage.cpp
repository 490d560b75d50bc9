#include "shell/webpage.h"

#include <cstdio>

namespace folio {

WebPage::WebPage(QWebEngineProfile *profile, bool logConsole, QObject *parent)
    : QWebEnginePage(profile, parent), m_logConsole(logConsole)
{
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                       const QString &sourceID)
{
    if (!m_logConsole)
        return;
    static const char *const names[] = {"info", "warning", "error"};
    std::fprintf(stderr, "[page %s] %s (%s:%d)\n", names[level], qPrintable(message), qPrintable(sourceID),
                 lineNumber);
}

} // namespace folio
