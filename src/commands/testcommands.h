#pragma once

#include "commands/hostrequest.h"

namespace folio {

/// Test builds only: answers what arrived of a raw body, {size, sha256, path}
/// (path: the decoded `x-path` header, or null), so that tests and the
/// benchmark can check the transport end to end.
CommandResult test_raw_body(const HostRequest &request);

} // namespace folio
