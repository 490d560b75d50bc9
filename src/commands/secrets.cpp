/*
 * Reads, stores and deletes keyring entries for the page. Each command first checks its arguments
 * and answers at once if one is unusable, so the keyring is not touched. Otherwise it starts a
 * keyring job, whose callback turns the outcome into the one answer. Failures of the keyring and
 * unstorable text open with the sentence of the command that met them.
 */
#include "commands/secrets.h"

#include "platform/keyring.h"

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

// The keyring's own description follows; never the name's value.
CommandResult failure(const QString &sentence, const KeyringOutcome &outcome)
{
    return std::unexpected(sentence + outcome.error);
}

const QString kReading = u"Could not read the system keychain: "_s;
const QString kSaving = u"Could not save to the system keychain: "_s;
const QString kRemoving = u"Could not remove from the system keychain: "_s;

QString unstorable(const QString &what)
{
    return u"the "_s + what
           + u" holds a character that the keychain cannot keep exactly (a NUL or half of a surrogate pair)."_s;
}

/// The `name` argument, when the keyring can keep it exactly: two names that
/// differ must never meet in one entry.
std::expected<QString, QString> storableName(const HostRequest &request, const QString &sentence)
{
    auto name = textArgument(request, u"name");
    // An argument error passes through as it is, without `sentence` in front; only an unstorable
    // name gets it.
    if (name && !isStorableSecretText(*name))
        return std::unexpected(sentence + unstorable(u"name"_s));
    return name;
}

} // namespace

// Empty text passes. The pair D83D DE00 passes too, but D83D alone does not.
bool isStorableSecretText(const QString &text) { return !text.contains(QChar(u'\0')) && text.isValidUtf16(); }

void secret_get(const HostRequest &request, const CommandResponder &respond, const QString &service)
{
    const auto name = storableName(request, kReading);
    if (!name)
        return respond(std::unexpected(name.error()));
    // `respond` is captured by copy, since the caller's reference may be gone by the time the job
    // ends.
    readKeyringEntry(service, *name, [respond](const KeyringOutcome &outcome) {
        switch (outcome.kind) {
        case KeyringOutcome::Kind::Done:
            return respond(QJsonValue(outcome.text));
        // Null keeps a missing entry distinct from a stored empty text, which answers "".
        case KeyringOutcome::Kind::NotFound:
            return respond(QJsonValue(QJsonValue::Null));
        case KeyringOutcome::Kind::Failed:
            break;
        }
        respond(failure(kReading, outcome));
    });
}

void secret_set(const HostRequest &request, const CommandResponder &respond, const QString &service)
{
    const auto name = storableName(request, kSaving);
    if (!name)
        return respond(std::unexpected(name.error()));
    // The name is settled before the value is looked at, so a request with both wrong reports the
    // name alone.
    const auto value = textArgument(request, u"value");
    if (!value)
        return respond(std::unexpected(value.error()));
    if (!isStorableSecretText(*value))
        return respond(std::unexpected(kSaving + unstorable(u"value"_s)));
    writeKeyringEntry(service, *name, *value, [respond](const KeyringOutcome &outcome) {
        if (outcome.kind == KeyringOutcome::Kind::Failed)
            return respond(failure(kSaving, outcome));
        respond(QJsonValue(QJsonValue::Null));
    });
}

void secret_delete(const HostRequest &request, const CommandResponder &respond, const QString &service)
{
    const auto name = storableName(request, kRemoving);
    if (!name)
        return respond(std::unexpected(name.error()));
    deleteKeyringEntry(service, *name, [respond](const KeyringOutcome &outcome) {
        // Only Failed is an error, so NotFound reaches the null answer below and deleting twice
        // succeeds.
        if (outcome.kind == KeyringOutcome::Kind::Failed)
            return respond(failure(kRemoving, outcome));
        respond(QJsonValue(QJsonValue::Null));
    });
}

} // namespace folio
