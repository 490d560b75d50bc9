#pragma once

#include "shell/handover.h"

#include <QObject>

class QLocalServer;

namespace folio {

/// One running copy per user: the first copy listens on a local socket named
/// from the application identifier; later copies hand their working directory
/// and arguments over and end.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Outcome {
        Primary,     ///< this copy runs; it now listens for later ones
        HandedOver,  ///< a running copy took the message; exit 0
        Unreachable, ///< a copy runs but does not answer; exit 1
    };

    explicit SingleInstance(QString serverPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// The socket's path in the user's runtime folder.
    [[nodiscard]] static QString serverPathFor(const QString &identifier);

    Outcome start(const HandOver &self);

    /// Stops listening and removes the socket, so a restarted copy can take
    /// over before this one has ended.
    void release();

Q_SIGNALS:
    void secondInstance(const folio::HandOver &message);

private:
    enum class Attempt { NoServer, HandedOver, Unreachable };
    [[nodiscard]] Attempt handOver(const HandOver &self) const;
    bool listen();
    void handleConnection();

    QString m_path;
    QLocalServer *m_server = nullptr;
};

} // namespace folio
