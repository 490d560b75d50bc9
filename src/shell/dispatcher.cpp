#include "shell/dispatcher.h"

#include "commands/bookmarks.h"
#include "commands/notebookfiles.h"
#include "commands/shortcut.h"
#include "shell/buildsettings.h"
#if FOLIO_TEST_BUILD
#include "commands/testcommands.h"
#endif

#include <QJsonObject>

#include <exception>

namespace folio {
namespace {

using CommandBody = CommandResult (*)(const HostRequest &);

struct CommandEntry {
    QStringView name;
    CommandBody body;
};

// Everything the page can call, in one place. Names match exactly, letter
// case included.
const CommandEntry kCommands[] = {
    {u"read_diary", &read_diary},
    {u"list_diaries", &list_diaries},
    {u"remove_diary", &call_remove_diary},
    {u"write_file_at", &call_write_file_at},
    {u"folder_bookmark_create", &folder_bookmark_create},
    {u"folder_bookmark_open", &folder_bookmark_open},
    {u"create_shortcut", &create_shortcut},
#if FOLIO_TEST_BUILD
    {u"test_raw_body", &test_raw_body},
#endif
};

QString invalidArgs(QStringView key, const QString &command, const QString &detail)
{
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

QString unknownCommandText(const QString &name)
{
    return QStringLiteral("Command %1 not found").arg(name);
}

std::expected<QString, QString> textArgument(const HostRequest &request, QStringView key)
{
    const QString &name = request.command;
    if (request.hasRawBody()) {
        return std::unexpected(invalidArgs(
            key, name,
            QStringLiteral("command %1 expected a value for key %2 but the IPC call used a bytes payload").arg(name, key)));
    }
    const QJsonValue &arguments = std::get<QJsonValue>(request.body);
    const QJsonValue value = arguments.isObject() ? arguments.toObject().value(key) : QJsonValue(QJsonValue::Undefined);
    if (value.isUndefined())
        return std::unexpected(
            invalidArgs(key, name, QStringLiteral("command %1 missing required key %2").arg(name, key)));
    if (!value.isString())
        return std::unexpected(invalidArgs(key, name, typeMismatch(value)));
    return value.toString();
}

bool invoke_handler(const HostRequest &request, const CommandResponder &respond)
{
    for (const CommandEntry &entry : kCommands) {
        if (entry.name != request.command)
            continue;
        // The one boundary: nothing a command throws unwinds into the event
        // loop, and every request gets an answer.
        CommandResult result;
        try {
            result = entry.body(request);
        } catch (const std::exception &error) {
            result = std::unexpected(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            result = std::unexpected(QStringLiteral("Command %1 failed unexpectedly").arg(request.command));
        }
        respond(result);
        return true;
    }
    return false;
}

} // namespace folio
