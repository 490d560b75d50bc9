#include "platform/keyring.h"

#include <qt6keychain/keychain.h>

#include <utility>

namespace folio {
namespace {

// The job deletes itself once `finished` has been delivered (auto-delete), so
// the keychain library owns it from start() on.
void run(QKeychain::Job *job, const QString &name, KeyringCallback done)
{
    // No plaintext file under HOME when no keyring answers: the call fails.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(name);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job *finished) {
        KeyringOutcome outcome;
        switch (finished->error()) {
        case QKeychain::NoError:
            if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                outcome.text = read->textData();
            break;
        case QKeychain::EntryNotFound:
            outcome.kind = KeyringOutcome::Kind::NotFound;
            break;
        default:
            outcome.kind = KeyringOutcome::Kind::Failed;
            outcome.error = finished->errorString();
            break;
        }
        done(outcome);
    });
    job->start();
}

} // namespace

void readKeyringEntry(const QString &service, const QString &name, KeyringCallback done)
{
    run(new QKeychain::ReadPasswordJob(service), name, std::move(done));
}

void writeKeyringEntry(const QString &service, const QString &name, const QString &text, KeyringCallback done)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setTextData(text);
    run(job, name, std::move(done));
}

void deleteKeyringEntry(const QString &service, const QString &name, KeyringCallback done)
{
    run(new QKeychain::DeletePasswordJob(service), name, std::move(done));
}

} // namespace folio
