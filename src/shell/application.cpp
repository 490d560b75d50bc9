#include "shell/application.h"

#include "base/buildsettings.h"
#include "base/programswap.h"
#include "commands/loopbackresponder.h"
#include "commands/updatebackups.h"
#include "instance/singleinstance.h"
#include "platform/instancelock.h"
#include "platform/privatefolder.h"
#include "platform/process.h"
#include "platform/relaunch.h"
#include "shell/appfolders.h"
#include "shell/appicon.h"
#include "shell/appscheme.h"
#include "shell/deeplinks.h"
#include "shell/editmenu.h"
#include "shell/hostevents.h"
#include "shell/mainwindow.h"
#include "shell/manifest.h"
#include "shell/programpath.h"
#include "shell/quitsignals.h"
#include "shell/webpage.h"
#include "update/updater.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <memory>
#include <system_error>

#include <unistd.h>

namespace folio {
namespace {

// Set for a restarted copy: the descriptor of the single-instance socket that
// the copy before it leaves open for it (-1 for none).
constexpr char kRestartSocketVariable[] = "FOLIO_RESTART_SOCKET";
// Set for the first start of an updated program: it confirms that it started
// once its page has loaded.
constexpr char kUpdatedVariable[] = "FOLIO_UPDATED_PROGRAM";
constexpr int kRestartWaitMs = 15000;
// How long an updated program has to load its page, on a slow machine too.
constexpr int kUpdateStartWaitMs = 60000;

int updateStartWaitMs()
{
#if FOLIO_TEST_BUILD
    bool given = false;
    const int wait = qEnvironmentVariableIntValue("FOLIO_TEST_UPDATE_START_WAIT_MS", &given);
    if (given && wait > 0)
        return wait;
#endif
    return kUpdateStartWaitMs;
}

/// The program file this process runs, before the application exists.
QByteArray runningProgramFile()
{
    std::array<char, 4096> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? QByteArray(path.data(), length) : QByteArray();
}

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

struct StartKind {
    bool restarted = false;
    bool updated = false; ///< the first start of an updated program
    int inheritedSocket = -1;
};

int runWindow(int &argc, char **argv, const std::expected<AppManifest, QString> &manifest, const AppFolders &folders,
              std::expected<InstanceLock, int> &lock, const StartKind &start, std::optional<RelaunchPlan> &relaunch);
int relaunchAfterExit(const RelaunchPlan &plan, InstanceLock &lock, int code);

/// A program that was put in place by an update and never confirmed that it
/// started gives way to the program it replaced, which then starts instead.
/// Only when no copy runs on the profile: a running one may still confirm.
void giveWayToUnconfirmedUpdate(InstanceLock &lock, char **argv)
{
    const QByteArray program = runningProgramFile();
    if (program.isEmpty() || !lock.tryLock())
        return;
    const bool putBack = putBackUnconfirmedProgram(program);
    lock.unlock();
    if (!putBack)
        return;
    std::fprintf(stderr, "The updated program never started fully; the previous one is put back.\n");
    ::execv(program.constData(), argv);
    std::fprintf(stderr, "Could not start the previous program: %s\n", std::strerror(errno));
}

} // namespace

int run(int argc, char **argv)
{
    const bool restarted = qEnvironmentVariableIsSet(kRestartSocketVariable);
    const bool updated = restarted && qEnvironmentVariableIsSet(kUpdatedVariable);
    qunsetenv(kUpdatedVariable);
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
    // Everything in the data folder is the user's alone, whatever the umask:
    // the notebooks' storage and their safety copies are in it.
    if (!QDir().mkpath(folders.data) || !makePrivateFolder(folders.data))
        return failStartup(QStringLiteral("Failed to setup app: could not create ") + folders.data);
    closeUpdateBackups(folders.data);
    auto lock = InstanceLock::open(folders.instanceLock);
    if (!lock) {
        const QString reason = QString::fromStdString(std::system_category().message(lock.error()));
        return failStartup(QStringLiteral("Failed to setup app: could not open %1: %2").arg(folders.instanceLock, reason));
    }

    if (!restarted)
        giveWayToUnconfirmedUpdate(*lock, argv);

    std::optional<RelaunchPlan> relaunch;
    const int code = runWindow(argc, argv, manifest, folders, lock, StartKind{restarted, updated, inheritedSocket},
                               relaunch);
    if (!relaunch)
        return code;
    return relaunchAfterExit(*relaunch, *lock, code);
}

namespace {

int runWindow(int &argc, char **argv, const std::expected<AppManifest, QString> &manifest, const AppFolders &folders,
              std::expected<InstanceLock, int> &lock, const StartKind &start, std::optional<RelaunchPlan> &relaunch)
{
    const bool restarted = start.restarted;
    const int inheritedSocket = start.inheritedSocket;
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

    for (const QString &folder : {folders.profile, folders.cache}) {
        if (!makePrivateFolder(folder))
            return failStartup(QStringLiteral("Failed to setup app: could not create ") + folder);
    }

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
    if (start.updated) {
        // The copy that installed this program keeps the one it replaced
        // until this moment, and puts it back if the page never loads.
        auto confirm = std::make_shared<QMetaObject::Connection>();
        *confirm = QObject::connect(window->page(), &QWebEnginePage::loadFinished, window.get(), [confirm](bool ok) {
            if (!ok)
                return;
            QObject::disconnect(*confirm);
            if (!confirmUpdatedProgram(QFile::encodeName(programPath())))
                std::fprintf(stderr, "This update was rolled back before its page loaded.\n");
        });
    }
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
        plan.entries.append(QByteArray(kRestartSocketVariable) + '=' + QByteArray::number(socket));
        relaunch = plan;
    }
    return code;
}

int relaunchAfterExit(const RelaunchPlan &plan, InstanceLock &lock, int code)
{
    const QString program = QFile::decodeName(plan.program);
    const auto swap = Updater::takeInstalled();
    if (!swap) {
        // The new copy takes the profile once this one has ended.
        return spawnCopy(plan) ? code : failStartup(QStringLiteral("Could not start ") + program);
    }
    // An update was put in place: the new program must confirm that its page
    // loaded, or the kept one goes back. It can take the profile only once
    // this copy has let go of it; the web engine is down by now.
    const FileDescriptor held = holdPreviousProgram(swap->previous);
    RelaunchPlan updatedPlan = plan;
    updatedPlan.entries.append(QByteArray(kUpdatedVariable) + "=1");
    lock.unlock();
    const auto pid = spawnCopy(updatedPlan);
    const NewCopy outcome = pid ? watchUpdatedCopy(*pid, swap->previous, updateStartWaitMs()) : NewCopy::Ended;
    if (outcome == NewCopy::Confirmed)
        return code;
    // Roll back before ending a silent copy: a confirmation that comes in
    // meanwhile makes the rename fail, and that copy is then kept.
    const auto back = rollBackProgram(*swap);
    if (!back && back.error() == ENOENT)
        return code;
    if (outcome == NewCopy::Silent)
        endCopy(*pid);
    if (!back)
        return failStartup(QStringLiteral("Could not put the previous program back: %1 (os error %2)")
                               .arg(QString::fromLocal8Bit(std::strerror(back.error())))
                               .arg(back.error()));
    std::fprintf(stderr, "The updated program did not start; the previous one is put back.\n");
    return spawnCopy(plan) ? code : failStartup(QStringLiteral("Could not start ") + program);
}

} // namespace

} // namespace folio
