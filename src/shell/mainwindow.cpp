#include "shell/mainwindow.h"

#include "base/buildsettings.h"
#include "bridge/bridgenames.h"
#include "shell/bridge.h"
#include "shell/hostevents.h"
#include "shell/printcontroller.h"
#include "shell/shellservices.h"
#include "shell/webpage.h"
#include "shell/windowstate.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace folio {
namespace {

// Test builds only: the address of the local fake that stands in for the
// sign-in provider and Drive, handed to the page (whose settings name those
// services by the source http://127.0.0.1:*). Anything but such an address
// is ignored.
QString testServiceOriginScript()
{
#if FOLIO_TEST_BUILD
    const QString origin = qEnvironmentVariable("FOLIO_TEST_SERVICE_ORIGIN");
    static const QRegularExpression loopback(QStringLiteral("^http://127\\.0\\.0\\.1:[0-9]{1,5}$"));
    if (loopback.match(origin).hasMatch())
        return QStringLiteral("Object.defineProperty(globalThis, '__folioServiceOrigin', { value: '%1' });\n").arg(origin);
#endif
    return {};
}

// How long a close waits for the page to write its pending saves.
constexpr int kFlushWaitMs = 2000;

QString readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

} // namespace

MainWindow::MainWindow(const AppManifest &manifest, QWebEngineProfile *profile, HostEvents *events,
                       const DeepLinks *deepLinks, QString windowStatePath)
    : m_view(new QWebEngineView(this)), m_page(new WebPage(profile, manifest.testBuild, m_view)),
      m_flushTimer(new QTimer(this)), m_windowStatePath(std::move(windowStatePath)), m_label(manifest.window.label)
{
    setObjectName(manifest.window.label);
    setWindowTitle(manifest.window.title);
    resize(manifest.window.size);
    setMinimumSize(manifest.window.minimumSize);
    // A damaged file, or a place on a screen that is gone, leaves the defaults.
    const auto saved = WindowState::load(m_windowStatePath, m_label);
    if (const auto state = saved ? saved->fittedTo(screenAreas(), manifest.window.minimumSize) : std::nullopt) {
        setGeometry(state->geometry);
        m_restoreMaximized = state->maximized;
    }
    m_view->setPage(m_page);
    setCentralWidget(m_view);

    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(kFlushWaitMs);
    connect(m_flushTimer, &QTimer::timeout, this, &MainWindow::finishClose);
    // A new document has not asked to be told yet.
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_closeGuard = false; });

    installBridge(events, deepLinks);
    new PrintController(m_view);

    QUrl start;
    start.setScheme(QString::fromUtf16(kAppScheme));
    start.setHost(QString::fromUtf16(kAppHost));
    start.setPath(u'/' + manifest.window.page);
    m_view->load(start);
}

// The page must go before the profile it uses; the view owns it, and the
// window is destroyed before the profile (see Application).
MainWindow::~MainWindow() = default;

void MainWindow::installBridge(HostEvents *events, const DeepLinks *deepLinks)
{
    m_services = new ShellServices(this, deepLinks, this);
    m_bridge = new Bridge(m_page, m_services, this);
    connect(events, &HostEvents::eventEmitted, m_bridge, &Bridge::emitToPage);

    auto *channel = new QWebChannel(m_page);
    channel->registerObject(QStringLiteral("folioHost"), m_bridge);
    m_page->setWebChannel(channel, QWebEngineScript::MainWorld);

    // The bridge must exist before any page script runs, so that the page
    // can tell at load whether it runs inside the host. Wrapping both files in
    // one function keeps QWebChannel out of the page's globals.
    QWebEngineScript script;
    script.setName(QStringLiteral("folio-host-bridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(testServiceOriginScript() + QStringLiteral("(function () {\n'use strict';\n") +
                         readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + u'\n' +
                         readResource(QStringLiteral(":/folio/hostbridge.js")) + QStringLiteral("\n})();\n"));
    m_page->scripts().insert(script);
}

void MainWindow::showRestored()
{
    if (m_restoreMaximized)
        showMaximized();
    else
        show();
}

void MainWindow::bringForward()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        return;
    raise();
    activateWindow();
}

void MainWindow::setFullScreenState(bool on)
{
    if (on == isFullScreen())
        return;
    if (on) {
        m_maximizedBeforeFullScreen = isMaximized();
        showFullScreen();
    } else if (m_maximizedBeforeFullScreen) {
        showMaximized();
    } else {
        showNormal();
    }
}

void MainWindow::changeEvent(QEvent *event)
{
    // Full screen shows the page alone, however it was entered (F11, a menu,
    // the window manager); the menu bar comes back on leaving it.
    if (event->type() == QEvent::WindowStateChange)
        menuBar()->setVisible(!isFullScreen());
    QMainWindow::changeEvent(event);
}

void MainWindow::setCloseGuard(bool on)
{
    m_closeGuard = on;
}

void MainWindow::requestRestart()
{
    m_restartRequested = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard && !m_closeApproved) {
        // Text typed just before closing is still on its way to storage:
        // ask the page to write it, and close when it says so or when the
        // wait runs out.
        event->ignore();
        if (!m_flushTimer->isActive()) {
            m_flushTimer->start();
            m_bridge->emitToPage(bridge::kFlushEvent.toString(), QJsonValue(QJsonValue::Null));
        }
        return;
    }
    saveWindowState();
    event->accept();
}

void MainWindow::handleCloseReady()
{
    if (m_flushTimer->isActive())
        finishClose();
}

void MainWindow::finishClose()
{
    m_flushTimer->stop();
    m_closeApproved = true;
    close();
}

void MainWindow::saveWindowState() const
{
    const bool maximized = isMaximized() || (isFullScreen() && m_maximizedBeforeFullScreen);
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    WindowState{normal, maximized}.save(m_windowStatePath, m_label);
}

} // namespace folio
