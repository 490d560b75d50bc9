#pragma once

#include <QObject>

#include <array>

class QSocketNotifier;

namespace folio {

/// Turns SIGTERM, SIGINT and SIGHUP (a session logging out, Ctrl+C in a
/// terminal) into an orderly close of the window, so that the engine writes
/// its storage to disk instead of dying mid-write.
class QuitSignals final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuitSignals)

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void quitRequested();

private:
    void handleSignalReady();

    std::array<int, 2> m_pipe{-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace folio
