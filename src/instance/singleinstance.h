#pragma once

#include "instance/handover.h"
#include "platform/listeningsocket.h"

#include <QList>
#include <QObject>

#include <expected>
#include <memory>

class QThread;

namespace folio {

class HandOverListener;
class InstanceLock;

/// One running copy per profile. The copy that holds the profile's lock runs;
/// it listens on a local socket, through which later copies hand it their
/// working directory and arguments before they end.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Outcome {
        Primary,      ///< this copy runs; it now listens for later ones
        HandedOver,   ///< a running copy took the message; exit 0
        Unreachable,  ///< a copy runs but does not answer; exit 1
        StillRunning, ///< a restarted copy: the copy before it did not end in time
        Failed,       ///< the socket could not be set up; failure() says why
    };

    /// `lock` must outlive the process's use of the profile.
    SingleInstance(QString socketPath, InstanceLock &lock, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The socket's path: in the user's runtime folder, or without a usable
    /// one in a private folder under the data folder.
    [[nodiscard]] static std::expected<QString, QString> socketPathFor(const QString &identifier,
                                                                       const QString &dataFolder);

    /// A launch: runs when it gets the lock, or else hands over to the copy
    /// that holds it.
    Outcome start(const HandOver &self);
    /// A restarted copy: waits up to `waitMs` for the copy before it to end,
    /// answering launches meanwhile on the socket that copy left to it
    /// (`inheritedSocket`, -1 for none).
    Outcome takeOver(const HandOver &self, int inheritedSocket, int waitMs);
    [[nodiscard]] QString failure() const { return m_failure; }

    /// Hand-overs received so far are emitted now, later ones as they come.
    void startDelivering();
    /// Leaves the listening socket open across exec for a restarted copy;
    /// gives its descriptor, or -1.
    [[nodiscard]] int handOffSocket();

Q_SIGNALS:
    void secondInstance(const folio::HandOver &message);

private:
    enum class Attempt { NoServer, HandedOver, Unreachable };
    [[nodiscard]] Attempt handOver(const HandOver &self) const;
    bool bindAndListen();
    void listen(ListeningSocket socket);
    void deliver(const HandOver &message);

    QString m_path;
    InstanceLock &m_lock;
    std::unique_ptr<QThread> m_thread;
    HandOverListener *m_listener = nullptr; ///< lives on m_thread, deleted there

    QList<HandOver> m_pending;
    bool m_delivering = false;
    QString m_failure;
};

} // namespace folio
