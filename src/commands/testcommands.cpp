#include "commands/testcommands.h"

#include "base/percentdecode.h"

#include <QCryptographicHash>
#include <QJsonObject>

namespace folio {

CommandResult test_raw_body(const HostRequest &request)
{
    if (!request.hasRawBody())
        return std::unexpected(QStringLiteral("Expected raw file bytes"));
    const QByteArray &bytes = std::get<QByteArray>(request.body);
    const auto path = request.headers.constFind(QStringLiteral("x-path"));
    return QJsonObject{
        {QStringLiteral("size"), static_cast<qint64>(bytes.size())},
        {QStringLiteral("sha256"),
         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
        {QStringLiteral("path"),
         path == request.headers.constEnd() ? QJsonValue(QJsonValue::Null) : QJsonValue(percent_decode(*path))},
    };
}

} // namespace folio
