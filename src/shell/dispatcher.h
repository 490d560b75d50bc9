#pragma once

#include "commands/hostrequest.h"

#include <functional>

namespace folio {

using CommandResponder = std::function<void(const CommandResult &)>;

/// Runs the command that the request names, on the calling (main) thread, and
/// writes its result through `respond`. Answers false, without responding, for
/// a name that is not in the table; the shell then rejects the request with
/// unknownCommandText.
bool invoke_handler(const HostRequest &request, const CommandResponder &respond);

/// "Command <name> not found".
[[nodiscard]] QString unknownCommandText(const QString &name);

} // namespace folio
