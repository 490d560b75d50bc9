#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace folio {

/// Serves the embedded web application under the app's own origin.
class AppSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppSchemeHandler)

public:
    explicit AppSchemeHandler(QObject *parent = nullptr);

    /// Registers the scheme with the engine; must run before QApplication exists.
    static void registerScheme();

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

} // namespace folio
