#pragma once

#include <QString>

namespace folio {

/// Per-user folders named by the application identifier.
struct AppFolders {
    QString config;  ///< window state: $XDG_CONFIG_HOME/<identifier>
    QString data;    ///< web profile, update backups: $XDG_DATA_HOME/<identifier>
    QString profile; ///< the web engine's storage (IndexedDB, local storage)
    QString cache;
    QString instanceLock; ///< held by the copy that runs on this profile

    [[nodiscard]] static AppFolders forIdentifier(const QString &identifier);
};

} // namespace folio
