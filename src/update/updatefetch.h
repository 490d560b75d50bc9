#pragma once

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace folio {

/// Limits of one request to the update server.
struct FetchLimits {
    qint64 maxBytes = 0;
    int idleMs = 30'000;
    bool testBuild = false;
    /// The pace every answer must keep: after `graceMs` it must have brought
    /// at least `minBytesPerSecond` for every second beyond it, so that all of
    /// it arrives within `graceMs` plus its length at that rate. A server
    /// that trickles bytes never holds the app.
    int graceMs = 60'000;
    qint64 minBytesPerSecond = 4096;
};

/// One GET from the update server, streamed: every address on the way
/// (redirects included) must pass the update URL rule, certificate errors
/// are never ignored, the answer may not exceed the size limit nor differ
/// from its announced length, and it fails once no data came for the idle
/// time or it falls below the pace of its limits. Exactly one of the
/// callbacks' ends is reached: `onDone` once.
class UpdateFetch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateFetch)

public:
    /// The announced length, or -1.
    using StartHandler = std::function<void(qint64 length)>;
    /// The next bytes; answers false to stop (a failed write, say) with `reason`.
    using ChunkHandler = std::function<bool(QByteArrayView chunk, QString &reason)>;
    /// None on success, else the failure's text.
    using DoneHandler = std::function<void(const std::optional<QString> &error)>;

    UpdateFetch(QNetworkAccessManager *network, FetchLimits limits, QObject *parent = nullptr);
    ~UpdateFetch() override;

    void start(const QUrl &url, StartHandler onStart, ChunkHandler onChunk, DoneHandler onDone);
    /// Stops the request now; `onDone` gets `reason`. False once it ended.
    bool cancel(const QString &reason);

private:
    void handleRedirect(const QUrl &url);
    void handleReadyRead();
    void handleFinished();
    bool begin();
    void fail(const QString &reason);
    void checkPace();

    QNetworkAccessManager *m_network;
    FetchLimits m_limits;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_idle;
    QTimer *m_pace;
    QElapsedTimer m_clock;
    StartHandler m_onStart;
    ChunkHandler m_onChunk;
    DoneHandler m_onDone;
    bool m_started = false;
    bool m_done = false;
    qint64 m_announced = -1;
    qint64 m_received = 0;
};

} // namespace folio
