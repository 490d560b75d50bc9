#pragma once

#include "commands/hostrequest.h"
#include "shell/savedialog.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

namespace folio {

class DeepLinks;
class MainWindow;
class Updater;

/// The shell's own services that the page calls (dialogs, opener, restart,
/// full screen, current deep links, the close protocol, the updater). The bridge checks
/// the capability set before anything here runs.
class ShellServices final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellServices)

public:
    using Responder = std::function<void(const CommandResult &)>;

    ShellServices(MainWindow *window, const DeepLinks *deepLinks, QObject *parent = nullptr);

    void call(const QString &name, const QJsonObject &args, const Responder &respond);

private:
    void runFileDialog(const QString &name, const QJsonObject &args, const Responder &respond);

    MainWindow *m_window;
    const DeepLinks *m_deepLinks;
    SaveDialog m_saveDialog;
    Updater *m_updater;
};

} // namespace folio
