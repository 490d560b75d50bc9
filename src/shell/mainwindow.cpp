#include "shell/mainwindow.h"

#include "shell/webpage.h"

#include <QUrl>
#include <QWebEngineView>

namespace folio {

MainWindow::MainWindow(const AppManifest &manifest, QWebEngineProfile *profile)
    : m_view(new QWebEngineView(this)), m_page(new WebPage(profile, manifest.testBuild, m_view))
{
    setObjectName(manifest.window.label);
    setWindowTitle(manifest.window.title);
    resize(manifest.window.size);
    setMinimumSize(manifest.window.minimumSize);
    m_view->setPage(m_page);
    setCentralWidget(m_view);

    QUrl start;
    start.setScheme(QString::fromUtf16(kAppScheme));
    start.setHost(QString::fromUtf16(kAppHost));
    start.setPath(u'/' + manifest.window.page);
    m_view->load(start);
}

// The page must go before the profile it uses; the view owns it, and the
// window is destroyed before the profile (see Application).
MainWindow::~MainWindow() = default;

} // namespace folio
