/*
 * Finds a newer version in the manifest, fetches its program file beside the present one, checks
 * the signature and swaps the file in. check stores an offer under a handle; startDownload turns
 * that handle into the single Download, whose fetch callbacks write and hash the bytes and end in
 * finishDownload. A worker thread then finishes the signature check, after which the file is
 * installed or kept as m_verified. m_download stays set from the transfer through the check, and
 * that is what keeps a second download out.
 */
#include "update/updater.h"

#include "base/oserror.h"
#include "base/posixfile.h"
#include "update/signedversion.h"
#include "update/updatefetch.h"
#include "update/updateurl.h"
#include "update/versionorder.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSysInfo>
#include <QThread>

#include <sys/stat.h>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNotSetUp = u"Updates are not set up in this build."_s;

// Belongs to the process rather than to an Updater, so the static takeInstalled can read it. While
// it is set, startDownload refuses further updates.
std::optional<ProgramSwap> &installedSwap()
{
    static std::optional<ProgramSwap> swap;
    return swap;
}

// The architecture the program was built for, not the machine's. The same text picks the manifest
// entry and must stand in the signed comment, so the two cannot differ.
QString platformKey() { return u"linux-"_s + QSysInfo::buildCpuArchitecture(); }

} // namespace

// Everything one download owns. The worker thread uses check and staged through a plain pointer,
// so the object must not go while that thread runs.
struct Updater::Download {
    int handle = 0;
    /// False for a download that is only checked (no events, nothing installed).
    bool install = true;
    double id = 0;
    Responder respond;
    StagedProgram staged;
    MinisignCheck check;
    // Null once the transfer has ended, which is how cancelDownload tells a download from a check
    // under way.
    UpdateFetch *fetch = nullptr;
    QElapsedTimer sinceProgress;
    // Bytes written but not yet reported in a Progress event.
    qint64 pendingBytes = 0;
};

// m_key is parsed from m_settings, so m_settings must stay declared before it.
Updater::Updater(UpdaterSettings settings, EventSink events, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_key(parseMinisignKeySetting(m_settings.publicKey)),
      m_events(std::move(events)), m_network(new QNetworkAccessManager(this))
{
}

Updater::~Updater()
{
    // The check still reads the staged file: let it end before that goes.
    if (m_worker)
        m_worker->wait();
}

// Taking it also clears it, so a second call gets nothing.
std::optional<ProgramSwap> Updater::takeInstalled() { return std::exchange(installedSwap(), std::nullopt); }

void Updater::check(const Responder &respond)
{
    if (!m_key) {
        respond(std::unexpected(kNotSetUp));
        return;
    }
    // Shared by the callbacks, since it must outlive this call and collect the chunks until the
    // fetch ends.
    auto body = std::make_shared<QByteArray>();
    auto *fetch = new UpdateFetch(m_network, limits(kMaxManifestBytes), this);
    fetch->start(
        m_settings.endpoint, [](qint64) {},
        [body](QByteArrayView chunk, QString &) {
            body->append(chunk);
            return true;
        },
        [this, fetch, body, respond](const std::optional<QString> &error) {
            // Deferred because this handler runs inside a method of the fetch itself.
            fetch->deleteLater();
            if (error) {
                respond(std::unexpected(*error));
                return;
            }
            QJsonParseError parseError{};
            const QJsonDocument document = QJsonDocument::fromJson(*body, &parseError);
            // A document that is no object gives an empty one here, so reading the version does no
            // harm before the test below.
            const QJsonObject manifest = document.object();
            const QString version = manifest.value(u"version").toString();
            if (parseError.error != QJsonParseError::NoError || !document.isObject() || version.isEmpty()) {
                respond(std::unexpected(u"The update manifest is not readable."_s));
                return;
            }
            if (compareVersions(version, m_settings.runningVersion) <= 0) {
                respond(QJsonValue(QJsonValue::Null));
                return;
            }
            const QJsonObject platform = manifest.value(u"platforms").toObject().value(platformKey()).toObject();
            // StrictMode makes a malformed address an invalid URL instead of mending it.
            const QUrl url(platform.value(u"url").toString(), QUrl::StrictMode);
            const QByteArray signature = platform.value(u"signature").toString().toLatin1();
            if (!isAllowedUpdateUrl(url, m_settings.testBuild) || signature.isEmpty()) {
                respond(std::unexpected(u"The update manifest offers nothing for this computer."_s));
                return;
            }
            const int handle = m_nextHandle++;
            // Offers are not removed, and handles only count up from 1, so an earlier handle still
            // names its own offer after another check.
            m_offers.insert(handle, Offer{version, url, signature});
            respond(QJsonObject{{u"version"_s, version},
                                {u"notes"_s, manifest.value(u"notes").toString()},
                                {u"date"_s, manifest.value(u"pub_date")},
                                {u"rawJson"_s, manifest},
                                {u"handle"_s, handle}});
        });
}

struct Updater::Verified {
    int handle = 0;
    StagedProgram staged;
};

void Updater::downloadAndInstall(int handle, double id, const Responder &respond)
{
    // The shortcut needs the same handle and nothing else under way. In other cases startDownload
    // gives the fitting refusal or fetches the file anew.
    if (m_verified && m_verified->handle == handle && !m_download && !installedSwap()) {
        installVerified(id, respond);
        return;
    }
    startDownload(handle, id, true, respond);
}

void Updater::downloadAndVerify(int handle, const Responder &respond) { startDownload(handle, 0, false, respond); }

void Updater::installVerified(double id, const Responder &respond)
{
    // Moved out at once, so the checked file is used up even if installing fails; another try
    // downloads again.
    const std::unique_ptr<Verified> verified = std::move(m_verified);
    struct stat info {};
    // If the size cannot be read, the events carry 0 and the installation still goes ahead.
    const qint64 length = ::fstat(verified->staged.fd(), &info) == 0 ? qint64(info.st_size) : 0;
    // The page hears the same events as for a download, all at once.
    m_events(QJsonObject{{u"id"_s, id}, {u"event"_s, u"Started"_s}, {u"contentLength"_s, length}});
    m_events(QJsonObject{{u"id"_s, id}, {u"event"_s, u"Progress"_s}, {u"chunkLength"_s, length}});
    m_events(QJsonObject{{u"id"_s, id}, {u"event"_s, u"Finished"_s}});
    install(verified->staged, respond);
}

void Updater::install(StagedProgram &staged, const Responder &respond)
{
    auto swap = staged.install();
    if (!swap) {
        respond(std::unexpected(u"Could not put the update in place of "_s + m_settings.programPath + u": "_s
                                + osError(swap.error())));
        return;
    }
    // Recorded before the answer, so a responder that calls takeInstalled finds the swap.
    installedSwap() = *swap;
    respond(QJsonValue(QJsonValue::Null));
}

// The refusals come before m_download exists, so none of them has a download to undo. Later
// failures are reported through finishDownload or the worker's end.
void Updater::startDownload(int handle, double id, bool install, const Responder &respond)
{
    if (!m_key) {
        respond(std::unexpected(kNotSetUp));
        return;
    }
    if (m_download) {
        respond(std::unexpected(u"An update is already being downloaded."_s));
        return;
    }
    if (installedSwap()) {
        respond(std::unexpected(u"An update is installed already; restart to finish it."_s));
        return;
    }
    const auto offer = m_offers.constFind(handle);
    if (offer == m_offers.constEnd()) {
        respond(std::unexpected(u"This update is no longer known; check for updates again."_s));
        return;
    }
    // Without the abort option Qt skips characters that are not Base64 and would decode a damaged
    // signature to something else.
    const auto signatureText =
        QByteArray::fromBase64Encoding(offer->signature, QByteArray::AbortOnBase64DecodingErrors);
    if (!signatureText) {
        respond(std::unexpected(u"The update's signature is malformed."_s));
        return;
    }
    auto check = MinisignCheck::begin(*m_key, *signatureText);
    if (!check) {
        respond(std::unexpected(check.error()));
        return;
    }
    // The manifest is not signed: only the signature says which version the
    // file is, so an old signed build cannot come back as an upgrade.
    const auto vouched = check->trustedComment();
    if (!vouched) {
        respond(std::unexpected(vouched.error()));
        return;
    }
    // A manifest that offers 1.3.0 with the signature of 1.1.0 is stopped here, because the signed
    // and the offered version must agree.
    if (const auto accepted = checkSignedVersion(*vouched, offer->version, m_settings.runningVersion, platformKey());
        !accepted) {
        respond(std::unexpected(accepted.error()));
        return;
    }
    // Before anything is downloaded: a folder that cannot take a new file
    // (a system folder, a read-only disk) never will.
    const QByteArray program = m_settings.programPath.toUtf8();
    auto staged = StagedProgram::create(program);
    if (!staged) {
        respond(std::unexpected(u"Could not write the update beside "_s + m_settings.programPath + u": "_s
                                + osError(staged.error())));
        return;
    }

    // Set before the fetch starts, because the callbacks reach their state through m_download
    // rather than through copies.
    m_download.reset(new Download{handle, install, id, respond, std::move(*staged), std::move(*check), nullptr, {}, 0});
    m_download->fetch = new UpdateFetch(m_network, limits(kMaxDownloadBytes), this);
    m_download->sinceProgress.start();
    m_download->fetch->start(
        offer->url,
        [this](qint64 length) {
            if (m_download->install)
                m_events(QJsonObject{{u"id"_s, m_download->id},
                                     {u"event"_s, u"Started"_s},
                                     {u"contentLength"_s, length >= 0 ? QJsonValue(length) : QJsonValue()}});
        },
        [this](QByteArrayView chunk, QString &reason) {
            // Written before it is hashed, so a failed write stops the fetch with this reason.
            if (!writeAll(m_download->staged.fd(), chunk.toByteArray())) {
                reason = u"Could not write the update beside "_s + m_settings.programPath + u": "_s + lastOsError();
                return false;
            }
            // Chunks must be fed in the order of arrival, since the check covers the file as one
            // run of bytes.
            m_download->check.update(chunk);
            m_download->pendingBytes += chunk.size();
            emitProgress(false);
            return true;
        },
        [this](const std::optional<QString> &error) { finishDownload(error); });
}

FetchLimits Updater::limits(qint64 maxBytes) const
{
    return FetchLimits{maxBytes, m_settings.idleMs, m_settings.testBuild, m_settings.graceMs,
                       m_settings.minBytesPerSecond};
}

bool Updater::cancelDownload()
{
    if (!m_download || !m_download->fetch)
        return false;
    // The fetch calls finishDownload inside this call, so on success m_download is gone by the
    // time it returns.
    return m_download->fetch->cancel(u"The download was cancelled."_s);
}

void Updater::emitProgress(bool force)
{
    Download &d = *m_download;
    if (!d.install)
        return;
    // About ten events a second, whatever the chunk size: each carries the
    // bytes since the one before, so they still sum to the whole.
    if (d.pendingBytes == 0 || (!force && d.sinceProgress.elapsed() < kProgressIntervalMs))
        return;
    m_events(QJsonObject{{u"id"_s, d.id}, {u"event"_s, u"Progress"_s}, {u"chunkLength"_s, d.pendingBytes}});
    d.pendingBytes = 0;
    d.sinceProgress.restart();
}

void Updater::finishDownload(const std::optional<QString> &error)
{
    // Called from within the fetch, which therefore has to live until control is back in the event
    // loop.
    m_download->fetch->deleteLater();
    m_download->fetch = nullptr;
    if (error) {
        // Copied out because the reset destroys the original. Resetting before the answer lets the
        // responder start another download straight away.
        const Responder respond = m_download->respond;
        m_download.reset(); // removes the partial file
        respond(std::unexpected(*error));
        return;
    }
    // Sends the bytes still held back, so the chunk lengths add up to the whole before Finished.
    emitProgress(true);
    if (m_download->install)
        m_events(QJsonObject{{u"id"_s, m_download->id}, {u"event"_s, u"Finished"_s}});
    verifyAndInstall();
}

void Updater::verifyAndInstall()
{
    // The signature check reads the whole file for a legacy signature: off
    // the window's thread.
    auto verdict = std::make_shared<std::expected<void, QString>>();
    // A plain pointer suffices: during the check startDownload refuses, cancelDownload returns
    // false and the destructor waits for the thread.
    Download *download = m_download.get();
    QThread *worker = QThread::create(
        [download, verdict] { *verdict = finishMinisignCheck(download->check, download->staged.fd()); });
    m_worker = worker;
    // Passing this as context runs the handler on the updater's thread, where m_download may be
    // changed. It is connected before the start, so a quick check cannot finish unheard.
    connect(worker, &QThread::finished, this, [this, worker, verdict] {
        worker->deleteLater();
        const Responder respond = m_download->respond;
        if (!*verdict) {
            m_download.reset();
            respond(std::unexpected(verdict->error()));
            return;
        }
        if (!m_download->install) {
            // Replaces a file checked earlier. The staged file is moved out first, so it survives
            // the reset of m_download.
            m_verified.reset(new Verified{m_download->handle, std::move(m_download->staged)});
            m_download.reset();
            respond(QJsonValue(QJsonValue::Null));
            return;
        }
        // install works on a file that m_download owns, so the reset has to follow it.
        install(m_download->staged, respond);
        m_download.reset();
    });
    worker->start();
}

} // namespace folio
