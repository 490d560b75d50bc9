#pragma once

#include "base/minisign.h"
#include "base/programswap.h"
#include "commands/hostrequest.h"
#include "update/updatefetch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace folio {

class UpdateFetch;

/// What the updater needs from the build and the process.
struct UpdaterSettings {
    QUrl endpoint;
    /// The build's public key setting; empty or malformed turns updates off.
    QByteArray publicKey;
    QString runningVersion;
    /// The program file as recorded at start.
    QString programPath;
    bool testBuild = false;
    int idleMs = 30'000;
    /// The pace a download must keep (FetchLimits).
    int graceMs = 60'000;
    qint64 minBytesPerSecond = 4096;
};

/// The shell's updater: checks the update manifest, then downloads, checks
/// and installs the program file it names, one download at a time.
class Updater final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Updater)

public:
    using Responder = std::function<void(const CommandResult &)>;
    /// Emits one download event to the page.
    using EventSink = std::function<void(const QJsonObject &payload)>;

    static constexpr qint64 kMaxManifestBytes = 1 << 20;
    static constexpr qint64 kMaxDownloadBytes = qint64(1) << 30;
    static constexpr int kProgressIntervalMs = 100;

    Updater(UpdaterSettings settings, EventSink events, QObject *parent = nullptr);
    ~Updater() override;

    /// Null when nothing newer is offered; else version, notes, date, the raw
    /// manifest and a handle for downloadAndInstall.
    void check(const Responder &respond);
    /// Downloads the update of `handle`, tagging its events with `id`, and
    /// puts it in place of the program; answers null once installed.
    void downloadAndInstall(int handle, double id, const Responder &respond);
    /// Downloads and checks the update of `handle` without installing it,
    /// answering null once its signature holds; the checked file is kept for
    /// downloadAndInstall of the same handle, which then only installs it.
    void downloadAndVerify(int handle, const Responder &respond);
    /// Stops the download under way: its partial file goes and the program
    /// stays as it was; the download's own answer is the cancellation. False
    /// when no download is under way (it may be being checked or installed).
    bool cancelDownload();

    /// The program file replaced by this process, once, for the restart.
    [[nodiscard]] static std::optional<ProgramSwap> takeInstalled();

private:
    struct Offer {
        QString version;
        QUrl url;
        QByteArray signature;
    };
    struct Download;
    struct Verified;

    void startDownload(int handle, double id, bool install, const Responder &respond);
    void installVerified(double id, const Responder &respond);
    void install(StagedProgram &staged, const Responder &respond);
    void finishDownload(const std::optional<QString> &error);
    void verifyAndInstall();
    void emitProgress(bool force);
    [[nodiscard]] FetchLimits limits(qint64 maxBytes) const;

    UpdaterSettings m_settings;
    std::optional<MinisignPublicKey> m_key;
    EventSink m_events;
    QNetworkAccessManager *m_network;
    QHash<int, Offer> m_offers;
    int m_nextHandle = 1;
    std::unique_ptr<Download> m_download;
    /// The last file downloadAndVerify checked, until it is installed or
    /// another one is checked.
    std::unique_ptr<Verified> m_verified;
    QPointer<QThread> m_worker;
};

} // namespace folio
