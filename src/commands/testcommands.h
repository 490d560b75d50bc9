#pragma once

#include "commands/hostrequest.h"

namespace folio {

/// Test builds only: answers what arrived of a raw body, {size, sha256, path}
/// (path: the decoded `x-path` header, or null), so that tests and the
/// benchmark can check the transport end to end.
CommandResult test_raw_body(const HostRequest &request);

/// Test builds only: when FOLIO_TEST_KILL_AFTER is "<command>:<file name>"
/// and `request` is that command for a file of that name (its `name`
/// argument, or the last part of its `x-path`), the process kills itself with
/// SIGKILL, as `kill -9` would, before the answer leaves. Call it after the
/// command has done its work: it marks the moment between a change on disk
/// and the page's record of it.
void killIfAskedAfter(const HostRequest &request);

} // namespace folio
