#pragma once

#include <QWebEnginePage>

namespace folio {

/// The app's page: keeps its frames on the app's own origin, hands link
/// clicks meant for a new window to the opener, and forwards console messages
/// of test builds to standard error.
class WebPage final : public QWebEnginePage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebPage)

public:
    WebPage(QWebEngineProfile *profile, bool logConsole, QObject *parent = nullptr);

    /// The app's own origin, the only one its frames may show.
    [[nodiscard]] static bool isAppUrl(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    void handleNewWindowRequested(QWebEngineNewWindowRequest &request);

    bool m_logConsole;
};

} // namespace folio
