#pragma once

#include <QWebEnginePage>

namespace folio {

/// The app's page: decides navigation policy and forwards console messages
/// of test builds to standard error.
class WebPage final : public QWebEnginePage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebPage)

public:
    WebPage(QWebEngineProfile *profile, bool logConsole, QObject *parent = nullptr);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    bool m_logConsole;
};

} // namespace folio
