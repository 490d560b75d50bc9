#pragma once

#include "commands/hostrequest.h"

namespace folio {

/// → null: has the calling page run its own print function. The engine then
/// asks its window for the print dialog (`printRequested`), which the window
/// answers; the command does not wait for it.
CommandResult print_webview(const HostRequest &request);

} // namespace folio
