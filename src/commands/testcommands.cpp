/*
 * Supports tests of the command transport: one function reports the size, hash and path of a
 * received raw body, the other ends the process at a chosen command and file. Both can take a path
 * from the percent-encoded `x-path` header.
 */
#include "commands/testcommands.h"

#include "base/percentdecode.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QtGlobal>

#include <csignal>

#include <unistd.h>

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

void killIfAskedAfter(const HostRequest &request)
{
    const QString asked = qEnvironmentVariable("FOLIO_TEST_KILL_AFTER");
    if (asked.isEmpty())
        return;
    QString file;
    if (const auto *arguments = std::get_if<QJsonValue>(&request.body))
        file = arguments->toObject().value(QStringLiteral("name")).toString();
    const auto path = request.headers.constFind(QStringLiteral("x-path"));
    // The `name` argument wins; the header is read only when that gave nothing. A decoded path
    // /a/b.diary yields b.diary, and one without a slash is taken whole.
    if (file.isEmpty() && path != request.headers.constEnd())
        file = percent_decode(*path).section(QLatin1Char('/'), -1);
    // SIGKILL can't be caught, so no destructor or buffer flush runs.
    if (!file.isEmpty() && asked == request.command + QLatin1Char(':') + file)
        ::kill(::getpid(), SIGKILL);
}

} // namespace folio
