#pragma once

#include "commands/hostrequest.h"

namespace folio {

/// Runs the command that the request names, on the calling (main) thread, and
/// writes its result through `respond`, once: at once, or for a command that
/// answers later, when its work ends (the caller must outlive that or guard
/// itself). Answers false, without responding, for
/// a name that is not in the table; the shell then rejects the request with
/// unknownCommandText.
bool invoke_handler(const HostRequest &request, const CommandResponder &respond);

/// "Command <name> not found".
[[nodiscard]] QString unknownCommandText(const QString &name);

} // namespace folio
