#pragma once

#include "instance/handover.h"
#include "platform/listeningsocket.h"

#include <QObject>

class QLocalSocket;
class QSocketNotifier;

namespace folio {

/// Takes second launches' messages on the single-instance socket. It lives on
/// a thread of its own, so that a copy still starting up, or busy with a long
/// command, acknowledges them at once; they reach the main thread through
/// `received`.
class HandOverListener final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HandOverListener)

public:
    explicit HandOverListener(ListeningSocket socket);
    ~HandOverListener() override;

    /// Starts taking connections; called on the listener's thread.
    void start();
    /// Stops taking connections and leaves the socket open across exec for a
    /// restarted copy; gives its descriptor. Called on the listener's thread.
    [[nodiscard]] int handOff();

Q_SIGNALS:
    void received(const folio::HandOver &message);

private:
    void acceptConnections();
    void serve(QLocalSocket *socket);

    ListeningSocket m_socket;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace folio
