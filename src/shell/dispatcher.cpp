#include "shell/dispatcher.h"

#include "base/buildsettings.h"
#include "bridge/bridgenames.h"
#include "commands/bookmarks.h"
#include "commands/notebookfiles.h"
#include "commands/secrets.h"
#include "commands/shortcut.h"
#include "commands/signin.h"
#include "commands/updatebackups.h"
#include "shell/appfolders.h"
#include "shell/hostevents.h"
#include "shell/printcontroller.h"
#if FOLIO_TEST_BUILD
#include "commands/testcommands.h"
#endif

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <utility>
#include <variant>

namespace folio {
namespace {

using CommandBody = CommandResult (*)(const HostRequest &);
// A command whose work ends on a signal: it keeps the responder and answers
// when the work is done. The event loop runs meanwhile, never a nested one.
using LaterCommandBody = void (*)(const HostRequest &, const CommandResponder &);

struct CommandEntry {
    QStringView name;
    std::variant<CommandBody, LaterCommandBody> body;
};

const QString kSecretService = QStringLiteral(FOLIO_APP_ID);

LoopbackTimings signInTimings()
{
    LoopbackTimings timings;
#if FOLIO_TEST_BUILD
    // Test builds only: a sign-in test cannot wait five minutes for "timeout".
    bool given = false;
    const int deadline = qEnvironmentVariableIntValue("FOLIO_TEST_OAUTH_DEADLINE_MS", &given);
    if (given && deadline > 0)
        timings.deadline = std::chrono::milliseconds(deadline);
#endif
    return timings;
}

CommandResult listenForSignIn(const HostRequest &request)
{
    // The responder stops before the app's events go (stopLoopbackResponders).
    HostEvents *events = HostEvents::instance();
    return oauth_listen(
        request,
        [events](const QString &payload) {
            if (events)
                events->emitEvent(bridge::kOauthCodeEvent.toString(), payload);
        },
        signInTimings());
}

// Everything the page can call, in one place. Names match exactly, letter
// case included; they come from the bridge's one list of names.
using namespace bridge;
constexpr CommandEntry kCommands[] = {
    {kReadDiary, &read_diary},
    {kListDiaries, &list_diaries},
    {kRemoveDiary, &call_remove_diary},
    {kWriteFileAt, &call_write_file_at},
    {kFolderBookmarkCreate, &folder_bookmark_create},
    {kFolderBookmarkOpen, &folder_bookmark_open},
    {kCreateShortcut, &create_shortcut},
    {kOauthListen, &listenForSignIn},
    {kSecretGet, +[](const HostRequest &r, const CommandResponder &respond) { secret_get(r, respond, kSecretService); }},
    {kSecretSet, +[](const HostRequest &r, const CommandResponder &respond) { secret_set(r, respond, kSecretService); }},
    {kSecretDelete,
     +[](const HostRequest &r, const CommandResponder &respond) { secret_delete(r, respond, kSecretService); }},
    {kWriteUpdateBackup,
     +[](const HostRequest &request) {
         return call_write_update_backup(request, AppFolders::forIdentifier(QStringLiteral(FOLIO_APP_ID)).data);
     }},
    {kPrintWebview, &print_webview},
#if FOLIO_TEST_BUILD
    {kTestRawBody, &test_raw_body},
#endif
};

constexpr bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool inTable(const std::array<QStringView, N> &names)
{
    return std::ranges::all_of(names, [](QStringView name) {
        return std::ranges::any_of(kCommands, [name](const CommandEntry &entry) { return sameName(entry.name, name); });
    });
}

// A command named in the list but missing here, or the other way round, would
// be a call the page may make that nothing answers.
static_assert(inTable(kCommandNames), "a command of config/bridge.json has no handler in kCommands");
#if FOLIO_TEST_BUILD
static_assert(inTable(kTestCommandNames), "a test command of config/bridge.json has no handler in kCommands");
constexpr std::size_t kListedCommands = kCommandNames.size() + kTestCommandNames.size();
#else
constexpr std::size_t kListedCommands = kCommandNames.size();
#endif
static_assert(std::size(kCommands) == kListedCommands, "kCommands and config/bridge.json list different commands");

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
        // Every request gets exactly one answer, whichever way the command
        // ends, and a late second answer is dropped.
        auto answered = std::make_shared<bool>(false);
        const CommandResponder once = [answered, respond](const CommandResult &result) {
            if (std::exchange(*answered, true))
                return;
            respond(result);
        };
        // The one boundary: nothing a command throws unwinds into the event
        // loop.
        try {
            if (const auto *now = std::get_if<CommandBody>(&entry.body)) {
                const CommandResult result = (*now)(request);
#if FOLIO_TEST_BUILD
                if (result)
                    killIfAskedAfter(request);
#endif
                once(result);
            } else
                std::get<LaterCommandBody>(entry.body)(request, once);
        } catch (const std::exception &error) {
            once(std::unexpected(QString::fromLocal8Bit(error.what())));
        } catch (...) {
            once(std::unexpected(QStringLiteral("Command %1 failed unexpectedly").arg(request.command)));
        }
        return true;
    }
    return false;
}

} // namespace folio
