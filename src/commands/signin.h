#pragma once

#include "commands/hostrequest.h"
#include "commands/loopbackresponder.h"

namespace folio {

/// Opens a listener on 127.0.0.1 at a port the system picks and answers the
/// port; a responder thread then waits for the sign-in redirect and hands its
/// target (or "timeout") to `emit`. Failures answer the system's own text.
CommandResult oauth_listen(const HostRequest &request, SignInEmitter emit, LoopbackTimings timings = {});

} // namespace folio
