#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

class QWebEnginePage;

namespace folio {

class ShellServices;

/// The object the page reaches over QWebChannel. It holds no logic: it checks
/// who calls, reassembles raw bodies, and forwards host commands to the
/// dispatcher and shell services to ShellServices. Every call is answered
/// through `answered`, so commands that wait (dialogs) fit the same road.
class Bridge final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Bridge)

public:
    Bridge(QWebEnginePage *page, ShellServices *services, QObject *parent = nullptr);

    /// Sends a host event to this bridge's page.
    void emitToPage(const QString &name, const QJsonValue &payload);

public Q_SLOTS:
    void handleInvoke(int callId, const QString &name, const QJsonValue &args, const QJsonObject &headers,
                      bool rawBody);
    /// One base64 piece of the raw body of call `callId`, sent before the
    /// call itself. Answers true once the piece is taken: the page sends the
    /// next one only then, so neither side queues a whole body's text.
    bool handleBodyChunk(int callId, const QString &base64);
    /// Forgets the pieces of call `callId`, whose command will not come.
    void dropBody(int callId);
    void handleShellCall(int callId, const QString &name, const QJsonObject &args);

Q_SIGNALS:
    // Values travel as JSON text: the channel does not carry a QJsonValue
    // argument of a signal intact.
    void answered(int callId, bool ok, const QString &json);
    void eventEmitted(const QString &name, const QString &payloadJson);

private:
    [[nodiscard]] bool isTrustedCaller() const;
    void answer(int callId, const QJsonValue &value, bool ok);

    QWebEnginePage *m_page;
    ShellServices *m_services;
    QHash<int, QByteArray> m_bodies;
    QHash<int, bool> m_brokenBodies;
};

} // namespace folio
