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

} // namespace

void secret_get(const HostRequest &request, const CommandResponder &respond, const QString &service)
{
    const auto name = textArgument(request, u"name");
    if (!name)
        return respond(std::unexpected(name.error()));
    readKeyringEntry(service, *name, [respond](const KeyringOutcome &outcome) {
        switch (outcome.kind) {
        case KeyringOutcome::Kind::Done:
            return respond(QJsonValue(outcome.text));
        case KeyringOutcome::Kind::NotFound:
            return respond(QJsonValue(QJsonValue::Null));
        case KeyringOutcome::Kind::Failed:
            break;
        }
        respond(failure(u"Could not read the system keychain: "_s, outcome));
    });
}

void secret_set(const HostRequest &request, const CommandResponder &respond, const QString &service)
{
    const auto name = textArgument(request, u"name");
    if (!name)
        return respond(std::unexpected(name.error()));
    const auto value = textArgument(request, u"value");
    if (!value)
        return respond(std::unexpected(value.error()));
    writeKeyringEntry(service, *name, *value, [respond](const KeyringOutcome &outcome) {
        if (outcome.kind == KeyringOutcome::Kind::Failed)
            return respond(failure(u"Could not save to the system keychain: "_s, outcome));
        respond(QJsonValue(QJsonValue::Null));
    });
}

void secret_delete(const HostRequest &request, const CommandResponder &respond, const QString &service)
{
    const auto name = textArgument(request, u"name");
    if (!name)
        return respond(std::unexpected(name.error()));
    deleteKeyringEntry(service, *name, [respond](const KeyringOutcome &outcome) {
        if (outcome.kind == KeyringOutcome::Kind::Failed)
            return respond(failure(u"Could not remove from the system keychain: "_s, outcome));
        respond(QJsonValue(QJsonValue::Null));
    });
}

} // namespace folio
