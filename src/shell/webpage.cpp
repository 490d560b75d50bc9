#include "shell/webpage.h"

#include "shell/manifest.h"
#include "shell/opener.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

#include <cstdio>

namespace folio {

WebPage::WebPage(QWebEngineProfile *profile, bool logConsole, QObject *parent)
    : QWebEnginePage(profile, parent), m_logConsole(logConsole)
{
    // The engine's popup blocker: a script opens a window only from a
    // user's click, and even then it reaches the opener, never a new window.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::handleNewWindowRequested);
}

bool WebPage::isAppUrl(const QUrl &url)
{
    return url.scheme() == QString::fromUtf16(kAppScheme) && url.host() == QString::fromUtf16(kAppHost);
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // The page may call the host, so it never leaves the app's origin; a
    // frame showing anything else could reach the bridge. Blank frames
    // (html2canvas renders in one) take their parent's origin.
    if (!isMainFrame && url.scheme() == u"about")
        return url.path() == u"blank" || url.path() == u"srcdoc";
    return isAppUrl(url);
}

void WebPage::handleNewWindowRequested(QWebEngineNewWindowRequest &request)
{
    // The app has one window. A link the user clicked with a target or with
    // Ctrl or Shift goes to the system's handler (the opener checks its
    // scope); a script's window.open opens nothing.
    if (request.isUserInitiated())
        [[maybe_unused]] auto opened = Opener::openUrl(request.requestedUrl().toString(QUrl::FullyEncoded));
    // A request nobody adopts leaves the page's renderer waiting for ever, so
    // a page without a view takes it (and, being a WebPage, refuses to load
    // anything) and is dropped.
    auto *sink = new WebPage(profile(), false, this);
    request.openIn(sink);
    sink->deleteLater();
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
