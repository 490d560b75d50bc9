#include "shell/application.h"

#include "platform/process.h"
#include "shell/appfolders.h"
#include "shell/appicon.h"
#include "shell/appscheme.h"
#include "shell/deeplinks.h"
#include "shell/editmenu.h"
#include "shell/hostevents.h"
#include "shell/mainwindow.h"
#include "shell/manifest.h"
#include "shell/quitsignals.h"
#include "shell/singleinstance.h"
#include "shell/webpage.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QWebEngineProfile>

#include <cstdio>
#include <memory>

namespace folio {
namespace {

constexpr char kRestartAfterVariable[] = "FOLIO_RESTART_AFTER_PID";
constexpr int kRestartWaitMs = 15000;

int failStartup(const QString &line, int code = kExitStartupFailed)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    return code;
}

// The running copy's answer to a second launch: the deep link, if any, then
// the window comes forward. The working directory is not used.
void on_second_instance(MainWindow &window, DeepLinks &deepLinks, HostEvents &events, const HandOver &message)
{
    deepLinks.handleSecondLaunch(message.arguments, events);
    window.bringForward();
}

} // namespace

int run(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kRestartAfterVariable))
        closeInheritedDescriptors();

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
    const QStringList arguments = QApplication::arguments();

    // A second copy hands over to the running one here, before any profile or
    // window exists: two copies must never share one web profile.
    SingleInstance instance(SingleInstance::serverPathFor(manifest->identifier));
    switch (instance.start(HandOver{QDir::currentPath(), arguments})) {
    case SingleInstance::Outcome::HandedOver:
        return kExitOk;
    case SingleInstance::Outcome::Unreachable:
        return failStartup(manifest->window.title +
                               QStringLiteral(" is already running but does not answer; close it and try again."),
                           kExitAnotherCopyUnreachable);
    case SingleInstance::Outcome::Primary:
        break;
    }

    // A restarted copy opens the web profile only once the copy before it has
    // let go of it: two processes must never write one database.
    if (const qint64 before = qEnvironmentVariableIntValue(kRestartAfterVariable); before > 0) {
        qunsetenv(kRestartAfterVariable);
        waitForProcessEnd(before, kRestartWaitMs);
    }

    DeepLinks deepLinks(manifest->deepLinkSchemes);
    deepLinks.setFromStartup(arguments);
    HostEvents events;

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

    auto window = std::make_unique<MainWindow>(*manifest, profile.get(), &events, &deepLinks,
                                               folders.config + QStringLiteral("/.window-state.json"));
    window->showRestored();
    // The setup hook: the menu goes in once the window exists. Its Undo and
    // Redo reach the page as host events; a failed emission is dropped.
    EditMenu *editMenu = EditMenu::install(window.get(), window->page());
    QObject::connect(editMenu, &EditMenu::itemChosen, &events, [&events](const QString &id) { events.emitEvent(id); });

    QObject::connect(&instance, &SingleInstance::secondInstance, window.get(),
                     [&](const HandOver &message) { on_second_instance(*window, deepLinks, events, message); });

    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, window.get(), &QWidget::close);

    const int code = QApplication::exec();
    const bool restart = window->restartRequested();
    window.reset();
    profile.reset();
    if (restart) {
        // The new copy must find no running one, or it would hand over to
        // this copy and end.
        instance.release();
        QStringList again = arguments;
        const QString program = again.takeFirst();
        QProcess next;
        next.setProgram(QApplication::applicationFilePath());
        next.setArguments(again);
        next.setWorkingDirectory(QDir::currentPath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kRestartAfterVariable), QString::number(QApplication::applicationPid()));
        next.setProcessEnvironment(environment);
        if (!next.startDetached())
            return failStartup(QStringLiteral("Could not start ") + program);
    }
    return code;
}

} // namespace folio
