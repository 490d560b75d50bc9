#include "shell/application.h"

#include "commands/loopbackresponder.h"
#include "base/programswap.h"
#include "platform/instancelock.h"
#include "platform/process.h"
#include "platform/relaunch.h"
#include "shell/appfolders.h"
#include "shell/appicon.h"
#include "shell/appscheme.h"
#include "shell/deeplinks.h"
#include "shell/editmenu.h"
#include "shell/hostevents.h"
#include "shell/mainwindow.h"
#include "shell/programpath.h"
#include "shell/manifest.h"
#include "shell/quitsignals.h"
#include "shell/singleinstance.h"
#include "shell/updater.h"
#include "shell/webpage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QWebEngineProfile>

#include <cstdio>
#include <cstring>
#include <optional>
#include <memory>
#include <system_error>

namespace folio {
namespace {

// Set for a restarted copy: the descriptor of the single-instance socket that
// the copy before it leaves open for it (-1 for none).
constexpr char kRestartSocketVariable[] = "FOLIO_RESTART_SOCKET";
constexpr int kRestartWaitMs = 15000;
// How long an updated program has to show that it starts.
constexpr int kUpdateStartWaitMs = 10000;

int failStartup(const QString &line, int code = kExitStartupFailed)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    return code;
}

// For a failure the user must act on: a copy started from a launcher has no
// terminal, so the line is shown in a box as well, once it is on stderr.
int failStartupShown(const QString &title, const QString &line, int code)
{
    failStartup(line, code);
    QMessageBox::warning(nullptr, title, line);
    return code;
}

// The running copy's answer to a second launch: the deep link, if any, then
// the window comes forward. The working directory is not used.
void on_second_instance(MainWindow &window, DeepLinks &deepLinks, HostEvents &events, const HandOver &message)
{
    deepLinks.handleSecondLaunch(message.arguments, events);
    window.bringForward();
}

int runWindow(int &argc, char **argv, const std::expected<AppManifest, QString> &manifest, const AppFolders &folders,
              std::expected<InstanceLock, int> &lock, bool restarted, int inheritedSocket,
              std::optional<RelaunchPlan> &relaunch);
int relaunchAfterExit(const RelaunchPlan &plan, InstanceLock &lock, const QString &lockPath, int code);

} // namespace

int run(int argc, char **argv)
{
    const bool restarted = qEnvironmentVariableIsSet(kRestartSocketVariable);
    bool socketGiven = false;
    const int given = qEnvironmentVariableIntValue(kRestartSocketVariable, &socketGiven);
    const int inheritedSocket = socketGiven ? given : -1;
    if (restarted) {
        qunsetenv(kRestartSocketVariable);
        closeInheritedDescriptors(inheritedSocket);
    }

    // The engine must know the app's scheme before QApplication exists.
    AppSchemeHandler::registerScheme();

    auto manifest = buildContextOnThread();
    if (!manifest)
        return failStartup(QStringLiteral("Building the application context failed: ") + manifest.error());

    // The lock decides which copy runs on the profile. It is declared before
    // the application so that it is let go of only after the web engine has
    // shut down.
    const AppFolders folders = AppFolders::forIdentifier(manifest->identifier);
    if (!QDir().mkpath(folders.data))
        return failStartup(QStringLiteral("Failed to setup app: could not create ") + folders.data);
    auto lock = InstanceLock::open(folders.instanceLock);
    if (!lock) {
        const QString reason = QString::fromStdString(std::system_category().message(lock.error()));
        return failStartup(QStringLiteral("Failed to setup app: could not open %1: %2").arg(folders.instanceLock, reason));
    }

    std::optional<RelaunchPlan> relaunch;
    const int code = runWindow(argc, argv, manifest, folders, lock, restarted, inheritedSocket, relaunch);
    if (!relaunch)
        return code;
    return relaunchAfterExit(*relaunch, *lock, folders.instanceLock, code);
}

namespace {

int runWindow(int &argc, char **argv, const std::expected<AppManifest, QString> &manifest, const AppFolders &folders,
              std::expected<InstanceLock, int> &lock, bool restarted, int inheritedSocket,
              std::optional<RelaunchPlan> &relaunch)
{
    QApplication app(argc, argv);
    recordProgramPath();
    QApplication::setApplicationName(manifest->identifier);
    QApplication::setApplicationDisplayName(manifest->window.title);
    QApplication::setApplicationVersion(manifest->version);
    QApplication::setWindowIcon(appIcon());
    const QStringList arguments = QApplication::arguments();

    // A second copy hands over to the running one here, before any profile or
    // window exists: two copies must never share one web profile. A restarted
    // copy opens the profile only once the copy before it has let go of it.
    const auto socketPath = SingleInstance::socketPathFor(manifest->identifier, folders.data);
    if (!socketPath)
        return failStartup(QStringLiteral("Failed to setup app: ") + socketPath.error());
    SingleInstance instance(*socketPath, *lock);
    const HandOver self{QDir::currentPath(), arguments};
    switch (restarted ? instance.takeOver(self, inheritedSocket, kRestartWaitMs)
                      : instance.start(self)) {
    case SingleInstance::Outcome::HandedOver:
        return kExitOk;
    case SingleInstance::Outcome::Unreachable:
        return failStartupShown(manifest->window.title,
                                manifest->window.title +
                                    QStringLiteral(" is already running but does not answer; close it and try again."),
                                kExitAnotherCopyUnreachable);
    case SingleInstance::Outcome::StillRunning:
        return failStartup(manifest->window.title +
                               QStringLiteral(" could not restart: the copy before it is still running."),
                           kExitAnotherCopyUnreachable);
    case SingleInstance::Outcome::Failed:
        return failStartup(QStringLiteral("Failed to setup app: ") + instance.failure());
    case SingleInstance::Outcome::Primary:
        break;
    }
    // A restarted copy leaves the kept program to the copy that started it.
    if (!restarted)
        cleanUpProgramFolder(QFile::encodeName(programPath()));

    DeepLinks deepLinks(manifest->deepLinkSchemes);
    deepLinks.setFromStartup(arguments);
    HostEvents events;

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
    instance.startDelivering();

    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, window.get(), &QWidget::close);

    const int code = QApplication::exec();
    // A sign-in still waiting ends here, before the events it would emit go.
    stopLoopbackResponders();
    const bool restart = window->restartRequested();
    window.reset();
    profile.reset();
    if (restart) {
        // The new copy answers later launches on this copy's socket while it
        // waits for this copy to end.
        const int socket = instance.handOffSocket();
        RelaunchPlan plan;
        plan.program = QFile::encodeName(programPath());
        for (qsizetype i = 1; i < arguments.size(); ++i)
            plan.arguments.append(arguments[i].toLocal8Bit());
        plan.workingDirectory = QFile::encodeName(QDir::currentPath());
        plan.restartEntry = QByteArray(kRestartSocketVariable) + '=' + QByteArray::number(socket);
        relaunch = plan;
    }
    return code;
}

int relaunchAfterExit(const RelaunchPlan &plan, InstanceLock &lock, const QString &lockPath, int code)
{
    const QString program = QFile::decodeName(plan.program);
    const auto swap = Updater::takeInstalled();
    if (!swap) {
        // The new copy takes the profile once this one has ended.
        return spawnCopy(plan) ? code : failStartup(QStringLiteral("Could not start ") + program);
    }
    // An update was put in place: the new program must show that it starts,
    // or the kept one goes back. It can take the profile only once this copy
    // has let go of it; the web engine is down by now.
    lock.unlock();
    const auto pid = spawnCopy(plan);
    const NewCopy outcome = pid ? watchNewCopy(*pid, lockPath, kUpdateStartWaitMs) : NewCopy::Ended;
    if (outcome == NewCopy::CameUp) {
        forgetPreviousProgram(*swap);
        return code;
    }
    std::fprintf(stderr, "The updated program did not start; the previous one is put back.\n");
    if (const auto back = rollBackProgram(*swap); !back)
        return failStartup(QStringLiteral("Could not put the previous program back: %1 (os error %2)")
                               .arg(QString::fromLocal8Bit(std::strerror(back.error())))
                               .arg(back.error()));
    return spawnCopy(plan) ? code : failStartup(QStringLiteral("Could not start ") + program);
}

} // namespace

} // namespace folio
