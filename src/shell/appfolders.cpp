/*
 * Builds the per-user paths from the standard locations and the identifier, without creating
 * anything on disk.
 */
#include "shell/appfolders.h"

#include <QStandardPaths>

namespace folio {

AppFolders AppFolders::forIdentifier(const QString &identifier)
{
    const QString config =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + identifier;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + identifier;
    // The values must follow the order of the fields in AppFolders.
    return AppFolders{config, data, data + QStringLiteral("/web-profile"), data + QStringLiteral("/web-cache"),
                      data + QStringLiteral("/instance.lock")};
}

} // namespace folio
