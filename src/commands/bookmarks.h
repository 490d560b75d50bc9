#pragma once

#include "commands/hostrequest.h"

namespace folio {

/// `path` → "": this platform needs no stored grant to reopen a folder.
CommandResult folder_bookmark_create(const HostRequest &request);

/// `bookmark` → null; fails only inside a sandbox container with a bookmark.
CommandResult folder_bookmark_open(const HostRequest &request);

} // namespace folio
