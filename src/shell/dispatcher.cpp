#include "shell/dispatcher.h"

#include "commands/bookmarks.h"
#include "commands/notebookfiles.h"
#include "commands/printing.h"
#include "commands/shortcut.h"
#include "shell/buildsettings.h"
#if FOLIO_TEST_BUILD
#include "commands/testcommands.h"
#endif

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
    {u"print_webview", &print_webview},
#if FOLIO_TEST_BUILD
    {u"test_raw_body", &test_raw_body},
#endif
};

} // namespace

QString unknownCommandText(const QString &name)
{
    return QStringLiteral("Command %1 not found").arg(name);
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
