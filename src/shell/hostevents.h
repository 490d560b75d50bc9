#pragma once

#include <QJsonValue>
#include <QObject>
#include <QStringView>

namespace folio {

/// Emits host events to every web view. Safe to call from any thread: from
/// another thread the event is posted to the event loop and delivered from
/// the main thread. An event with no listener in the page is lost.
class HostEvents final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostEvents)

public:
    explicit HostEvents(QObject *parent = nullptr);
    ~HostEvents() override;

    /// The one instance of the running application, or null outside it.
    [[nodiscard]] static HostEvents *instance();

    /// Letters and digits of any script, "-", "/", ":" and "_" only.
    [[nodiscard]] static bool isValidName(QStringView name);

    /// Answers false (and delivers nothing) for an invalid name; callers
    /// ignore failures.
    bool emitEvent(const QString &name, const QJsonValue &payload = QJsonValue(QJsonValue::Null));

Q_SIGNALS:
    void eventEmitted(const QString &name, const QJsonValue &payload);
};

} // namespace folio
