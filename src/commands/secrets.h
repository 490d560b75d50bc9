#pragma once

#include "commands/hostrequest.h"

namespace folio {

// Named text secrets in the system keyring, under one service name (the
// application identifier). These answer later, once the keyring job ends.

/// Whether the keyring keeps `text` exactly as a name or a value: it cuts
/// names at a NUL and turns half of a surrogate pair into "?".
[[nodiscard]] bool isStorableSecretText(const QString &text);

/// `name` → the stored text, or null when there is no such entry.
void secret_get(const HostRequest &request, const CommandResponder &respond, const QString &service);

/// `name`, `value` → null; creates the entry or replaces its text.
void secret_set(const HostRequest &request, const CommandResponder &respond, const QString &service);

/// `name` → null, also when there was no such entry.
void secret_delete(const HostRequest &request, const CommandResponder &respond, const QString &service);

} // namespace folio
