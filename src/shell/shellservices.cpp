#include "shell/shellservices.h"

#include "base/buildsettings.h"
#include "bridge/bridgenames.h"
#include "shell/deeplinks.h"
#include "shell/hostevents.h"
#include "shell/mainwindow.h"
#include "shell/opener.h"
#include "shell/programpath.h"
#include "update/updater.h"
#include "update/updateurl.h"

#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <climits>
#include <cmath>

#include <unistd.h>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

CommandResult fromOpener(const std::expected<void, QString> &result)
{
    if (!result)
        return std::unexpected(result.error());
    return QJsonValue(QJsonValue::Null);
}

QJsonValue pathOrNull(const QString &path)
{
    return path.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(path);
}

// Test builds answer file dialogs from the environment instead of showing
// them: FOLIO_TEST_DIALOG_ANSWERS holds a JSON list of chosen paths taken in
// order ("" or the end of the list: cancelled), FOLIO_TEST_DIALOG_ANSWER one
// path for every dialog. FOLIO_TEST_DIALOG_LOG names a file that gets one
// JSON line per dialog: what it was asked to propose.
std::optional<QString> presetDialogAnswer()
{
#if FOLIO_TEST_BUILD
    if (qEnvironmentVariableIsSet("FOLIO_TEST_DIALOG_ANSWERS")) {
        static int next = 0;
        const QJsonArray answers =
            QJsonDocument::fromJson(qEnvironmentVariable("FOLIO_TEST_DIALOG_ANSWERS").toUtf8()).array();
        return next < answers.size() ? answers.at(next++).toString() : QString();
    }
    if (qEnvironmentVariableIsSet("FOLIO_TEST_DIALOG_ANSWER"))
        return qEnvironmentVariable("FOLIO_TEST_DIALOG_ANSWER");
#endif
    return std::nullopt;
}

UpdaterSettings updaterSettings()
{
    UpdaterSettings settings{currentUpdateEndpoint(), QByteArrayLiteral(FOLIO_UPDATE_PUBKEY),
                             QStringLiteral(FOLIO_VERSION), programPath(), FOLIO_TEST_BUILD};
#if FOLIO_TEST_BUILD
    // A test that runs a copy of the program away from the build folder's
    // key pair signs with a pair of its own.
    if (const QByteArray key = qgetenv("FOLIO_TEST_UPDATE_PUBKEY"); !key.isEmpty())
        settings.publicKey = key;
    // Tests keep the pace rule's waits short.
    bool given = false;
    if (const int grace = qEnvironmentVariableIntValue("FOLIO_TEST_UPDATE_GRACE_MS", &given); given && grace > 0)
        settings.graceMs = grace;
    if (const int rate = qEnvironmentVariableIntValue("FOLIO_TEST_UPDATE_MIN_RATE", &given); given && rate > 0)
        settings.minBytesPerSecond = rate;
#endif
    return settings;
}

void emitUpdaterEvent(const QJsonObject &payload)
{
    if (HostEvents *events = HostEvents::instance())
        events->emitEvent(bridge::kUpdaterEvent.toString(), payload);
}

/// Once the window has closed a failed start cannot be shown: the program
/// file is checked while the page can still say so.
std::optional<QString> restartObstacle()
{
    const QString path = programPath();
    if (::access(path.toLocal8Bit().constData(), X_OK) != 0)
        return QStringLiteral("The program file %1 is missing or cannot be run.").arg(path);
    return std::nullopt;
}

void logPresetDialog([[maybe_unused]] const QString &name, [[maybe_unused]] QJsonObject entry,
                     [[maybe_unused]] const QString &defaultSuffix)
{
#if FOLIO_TEST_BUILD
    const QString logPath = qEnvironmentVariable("FOLIO_TEST_DIALOG_LOG");
    if (logPath.isEmpty())
        return;
    entry.insert(u"service"_s, name);
    entry.insert(u"defaultSuffix"_s, defaultSuffix);
    QFile log(logPath);
    if (log.open(QIODevice::Append))
        log.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
#endif
}

} // namespace

ShellServices::ShellServices(MainWindow *window, const DeepLinks *deepLinks, QObject *parent)
    : QObject(parent), m_window(window), m_deepLinks(deepLinks),
      m_updater(new Updater(updaterSettings(), &emitUpdaterEvent, this))
{
}

void ShellServices::call(const QString &name, const QJsonObject &args, const Responder &respond)
{
    using namespace bridge;
    const QJsonValue null(QJsonValue::Null);
    if (name == kOpenDialog || name == kSaveDialog) {
        runFileDialog(name, args, respond);
    } else if (name == kOpenUrl) {
        respond(fromOpener(Opener::openUrl(args.value(u"url").toString())));
    } else if (name == kRevealItem) {
        respond(fromOpener(Opener::revealItem(args.value(u"path").toString())));
    } else if (name == kIsFullScreen) {
        respond(QJsonValue(m_window->isFullScreen()));
    } else if (name == kSetFullScreen) {
        m_window->setFullScreenState(args.value(u"fullscreen").toBool());
        respond(null);
    } else if (name == kCurrentDeepLinks) {
        const auto &links = m_deepLinks->current();
        respond(links ? QJsonValue(QJsonArray::fromStringList(*links)) : null);
    } else if (name == kCloseGuard) {
        m_window->setCloseGuard(args.value(u"on").toBool());
        respond(null);
    } else if (name == kCloseReady) {
        respond(null);
        m_window->handleCloseReady();
    } else if (name == kRestart) {
        if (const auto obstacle = restartObstacle()) {
            respond(std::unexpected(*obstacle));
            return;
        }
        respond(null);
        m_window->requestRestart();
    } else if (name == kUpdaterCheck) {
        m_updater->check(respond);
    } else if (name == kUpdaterDownloadAndInstall || name == kUpdaterDownloadAndVerify) {
        const double handle = args.value(u"handle").toDouble(-1);
        if (handle < 0 || handle > INT_MAX || std::trunc(handle) != handle) {
            respond(std::unexpected(QStringLiteral("invalid args `handle` for command %1").arg(name)));
            return;
        }
        if (name == kUpdaterDownloadAndVerify)
            m_updater->downloadAndVerify(int(handle), respond);
        else
            m_updater->downloadAndInstall(int(handle), args.value(u"id").toDouble(), respond);
    } else if (name == kUpdaterCancel) {
        respond(QJsonValue(m_updater->cancelDownload()));
    } else {
        respond(std::unexpected(QStringLiteral("%1 is not allowed").arg(name)));
    }
}

void ShellServices::runFileDialog(const QString &name, const QJsonObject &args, const Responder &respond)
{
    const bool saving = name == bridge::kSaveDialog;
    if (const auto preset = presetDialogAnswer()) {
        const QString suffix = saving ? m_saveDialog.create(nullptr, args)->defaultSuffix() : QString();
        logPresetDialog(name, args, suffix);
        if (saving)
            m_saveDialog.remember(*preset);
        respond(pathOrNull(*preset));
        return;
    }
    // Shown from the event loop rather than inside the channel's message
    // handling, whose nested loop would otherwise run other page calls.
    QPointer<ShellServices> self(this);
    QTimer::singleShot(0, this, [self, saving, args, respond] {
        QPointer<MainWindow> window(self->m_window);
        QString path;
        if (!saving) {
            const QString title = args.value(u"title").toString();
            path = args.value(u"directory").toBool() ? QFileDialog::getExistingDirectory(window, title)
                                                     : QFileDialog::getOpenFileName(window, title);
        } else {
            auto dialog = self->m_saveDialog.create(window, args);
            const QPointer<QFileDialog> alive(dialog.get());
            const bool accepted = dialog->exec() == QDialog::Accepted;
            // The window may have gone while the dialog ran, taking its child
            // dialog along, and this object with it.
            if (!alive) {
                (void)dialog.release();
            } else if (accepted && !dialog->selectedFiles().isEmpty()) {
                path = dialog->selectedFiles().constFirst();
            }
            if (self)
                self->m_saveDialog.remember(path);
        }
        respond(pathOrNull(path));
    });
}

} // namespace folio
