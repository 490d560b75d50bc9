#pragma once

#include "shell/manifest.h"

#include <QMainWindow>

class QTimer;
class QWebEngineProfile;
class QWebEngineView;

namespace folio {

class Bridge;
class DeepLinks;
class HostEvents;
class ShellServices;
class WebPage;

/// The one window, `main`, holding the web view and the page's bridge. It
/// keeps its size, position and maximized state across runs and asks the page
/// to write pending saves before it closes.
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    MainWindow(const AppManifest &manifest, QWebEngineProfile *profile, HostEvents *events,
               const DeepLinks *deepLinks, QString windowStatePath);
    ~MainWindow() override;

    [[nodiscard]] QWebEngineView *view() const { return m_view; }
    [[nodiscard]] WebPage *page() const { return m_page; }

    /// Shows the window as it was left: saved size, place and maximized state.
    void showRestored();
    /// Brings the window forward for a second launch: out of the minimized
    /// state, then the focus. A hidden window stays hidden.
    void bringForward();

    void setFullScreenState(bool on);
    /// The page asks to be told before the window closes (it has pending saves).
    void setCloseGuard(bool on);
    /// The page has written its pending saves.
    void handleCloseReady();
    /// Closes (with the page's flush) and has the process start again.
    void requestRestart();
    [[nodiscard]] bool restartRequested() const { return m_restartRequested; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void installBridge(HostEvents *events, const DeepLinks *deepLinks);
    void finishClose();
    void saveWindowState() const;

    QWebEngineView *m_view;
    WebPage *m_page;
    ShellServices *m_services = nullptr;
    Bridge *m_bridge = nullptr;
    QTimer *m_flushTimer;
    QString m_windowStatePath;
    QString m_label;
    bool m_restoreMaximized = false;
    bool m_maximizedBeforeFullScreen = false;
    bool m_closeGuard = false;
    bool m_closeApproved = false;
    bool m_restartRequested = false;
};

} // namespace folio
