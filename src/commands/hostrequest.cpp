/*
 * Takes one named text argument out of a host request, or builds the error text that goes back in
 * its place. A raw body, an absent key and a value of another type are told apart in that order,
 * and each failure is wrapped in the same outer sentence naming key and command.
 */
#include "commands/hostrequest.h"

#include <QJsonObject>

namespace folio {
namespace {

QString invalidArgs(QStringView key, const QString &command, const QString &detail)
{
    // One call fills all three places in a single pass, so a "%1" inside a key or detail stays
    // literal.
    return QStringLiteral("invalid args `%1` for command `%2`: %3").arg(key, command, detail);
}

// How the JSON reader words a value that is not the text it expected.
QString typeMismatch(const QJsonValue &value)
{
    QString found;
    switch (value.type()) {
    case QJsonValue::Bool:
        found = QStringLiteral("boolean `%1`").arg(value.toBool() ? u"true" : u"false");
        break;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 whole = value.toInteger();
        // toInteger() gives 0 for a number that is not whole: 2.0 reads as integer `2`, while 2.5
        // compares 0 with 2.5 and reads as floating point.
        found = static_cast<double>(whole) == number ? QStringLiteral("integer `%1`").arg(whole)
                                                     : QStringLiteral("floating point `%1`").arg(number);
        break;
    }
    case QJsonValue::Array:
        found = QStringLiteral("sequence");
        break;
    case QJsonValue::Object:
        found = QStringLiteral("map");
        break;
    default:
        found = QStringLiteral("null");
        break;
    }
    return QStringLiteral("invalid type: %1, expected a string").arg(found);
}

} // namespace

std::expected<QString, QString> textArgument(const HostRequest &request, QStringView key)
{
    const QString &name = request.command;
    if (request.hasRawBody()) {
        return std::unexpected(invalidArgs(
            key, name,
            QStringLiteral("command %1 expected a value for key %2 but the IPC call used a bytes payload").arg(name, key)));
    }
    const QJsonValue &arguments = std::get<QJsonValue>(request.body);
    // Arguments that are not an object count as a missing key, not as a wrong type.
    const QJsonValue value = arguments.isObject() ? arguments.toObject().value(key) : QJsonValue(QJsonValue::Undefined);
    if (value.isUndefined())
        return std::unexpected(
            invalidArgs(key, name, QStringLiteral("command %1 missing required key %2").arg(name, key)));
    if (!value.isString())
        return std::unexpected(invalidArgs(key, name, typeMismatch(value)));
    return value.toString();
}

} // namespace folio
