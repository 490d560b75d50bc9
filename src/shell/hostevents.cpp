/*
 * Checks an event's name, then raises eventEmitted on the thread this object lives in, whichever
 * thread called.
 */
#include "shell/hostevents.h"

#include <QThread>

#include <algorithm>

namespace folio {
namespace {

HostEvents *g_instance = nullptr;

} // namespace

HostEvents::HostEvents(QObject *parent) : QObject(parent)
{
    g_instance = this;
}

HostEvents::~HostEvents()
{
    // A newer instance may hold the slot by now, and destroying an older one must not clear it.
    if (g_instance == this)
        g_instance = nullptr;
}

HostEvents *HostEvents::instance()
{
    return g_instance;
}

bool HostEvents::isValidName(QStringView name)
{
    // all_of is true for an empty range, so emptiness needs its own test.
    return !name.isEmpty() && std::ranges::all_of(name, [](QChar c) {
        return c.isLetterOrNumber() || c == u'-' || c == u'/' || c == u':' || c == u'_';
    });
}

bool HostEvents::emitEvent(const QString &name, const QJsonValue &payload)
{
    if (!isValidName(name))
        return false;
    if (QThread::currentThread() != thread()) {
        // One door onto the GUI thread: the page and the channel are only
        // touched there.
        QMetaObject::invokeMethod(this, [this, name, payload] { Q_EMIT eventEmitted(name, payload); },
                                  Qt::QueuedConnection);
        // Here true means queued, not yet delivered.
        return true;
    }
    Q_EMIT eventEmitted(name, payload);
    return true;
}

} // namespace folio
