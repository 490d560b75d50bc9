/*
 * Decides from two environment variables whether the process runs inside an app sandbox container.
 */
#include "base/sandbox.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstdlib>

namespace folio {

bool is_sandboxed()
{
    if (std::getenv("APP_SANDBOX_CONTAINER_ID"))
        return true;
    const char *home = std::getenv("HOME");
    if (!home)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(QByteArray(home));
    if (utf8.hasError() || !text.contains(QStringLiteral("/Library/Containers/")))
        return false;
    // A home of ".../Data/" has to match as well, so slashes at the end are dropped before the
    // suffix test.
    while (text.endsWith(u'/'))
        text.chop(1);
    return text.toUtf8().size() > 4 && text.endsWith(QStringLiteral("/Data"));
}

} // namespace folio
