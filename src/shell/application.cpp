#include "shell/application.h"

#include "shell/appfolders.h"
#include "shell/appicon.h"
#include "shell/appscheme.h"
#include "shell/mainwindow.h"
#include "shell/manifest.h"
#include "shell/quitsignals.h"

#include <QApplication>
#include <QDir>
#include <QWebEngineProfile>

#include <cstdio>
#include <memory>

namespace folio {
namespace {

int failStartup(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    return kExitStartupFailed;
}

} // namespace

int run(int argc, char **argv)
{
    // The engine must know the app's scheme before QApplication exists.
    AppSchemeHandler::registerScheme();

    auto manifest = buildContextOnThread();
    if (!manifest)
        return failStartup(QStringLiteral("Building the application context failed: ") + manifest.error());

    QApplication app(argc, argv);
    QApplication::setApplicationName(manifest->identifier);
    QApplication::setApplicationDisplayName(manifest->window.title);
    QApplication::setApplicationVersion(manifest->version);
    QApplication::setWindowIcon(appIcon());

    // A second copy hands over to the running one here, before any profile or
    // window exists.

    const AppFolders folders = AppFolders::forIdentifier(manifest->identifier);
    if (!QDir().mkpath(folders.profile))
        return failStartup(QStringLiteral("Failed to setup app: could not create ") + folders.profile);

    // A named profile with a storage path: an off-the-record profile would
    // lose every notebook at exit. Declared before the window so that it
    // outlives the page.
    auto profile = std::make_unique<QWebEngineProfile>(QString::fromUtf16(kProfileName));
    profile->setPersistentStoragePath(folders.profile);
    profile->setCachePath(folders.cache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    auto schemeHandler = std::make_unique<AppSchemeHandler>();
    profile->installUrlSchemeHandler(QString::fromUtf16(kAppScheme).toLatin1(), schemeHandler.get());

    auto window = std::make_unique<MainWindow>(*manifest, profile.get());
    window->show();

    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, window.get(), &QWidget::close);

    const int code = QApplication::exec();
    window.reset();
    return code;
}

} // namespace folio
