#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace folio {

/// How one keyring operation ended. `error` holds the keyring client's own
/// description of a failure; it never holds the secret.
struct KeyringOutcome {
    enum class Kind { Done, NotFound, Failed };
    Kind kind = Kind::Done;
    /// The text read (reads that succeeded only).
    QString text;
    QString error;
};

using KeyringCallback = std::function<void(const KeyringOutcome &)>;

/// The system keyring, entries named by (service, name). Each call starts one
/// job and returns at once; `done` runs later on the calling thread's event
/// loop, exactly once. Nothing is ever stored outside the keyring.
void readKeyringEntry(const QString &service, const QString &name, KeyringCallback done);
void writeKeyringEntry(const QString &service, const QString &name, const QString &text, KeyringCallback done);
void deleteKeyringEntry(const QString &service, const QString &name, KeyringCallback done);

} // namespace folio
