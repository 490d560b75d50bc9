#pragma once

#include "shell/manifest.h"

#include <QMainWindow>

class QWebEngineProfile;
class QWebEngineView;

namespace folio {

class WebPage;

/// The one window, `main`, holding the web view.
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    MainWindow(const AppManifest &manifest, QWebEngineProfile *profile);
    ~MainWindow() override;

    [[nodiscard]] QWebEngineView *view() const { return m_view; }
    [[nodiscard]] WebPage *page() const { return m_page; }

private:
    QWebEngineView *m_view;
    WebPage *m_page;
};

} // namespace folio
