/*
 * Carries a signal out of its handler, where few calls are allowed, into the Qt event loop: the
 * handler writes one byte to a socket pair, and the notifier on the other end leads to
 * quitRequested.
 */
#include "shell/quitsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace folio {
namespace {

// The one file descriptor the async-signal handler may touch.
int g_writeEnd = -1;

void onSignal(int)
{
    const char byte = 1;
    if (g_writeEnd >= 0)
        [[maybe_unused]] auto written = ::write(g_writeEnd, &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_pipe.data()) != 0)
        return;
    g_writeEnd = m_pipe[0];
    m_notifier = new QSocketNotifier(m_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::handleSignalReady);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    // The handlers go before the descriptors close, since a late signal could otherwise write to a
    // closed or reused number.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    g_writeEnd = -1;
    for (const int fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

void QuitSignals::handleSignalReady()
{
    char byte = 0;
    // Takes one byte per activation, so two queued signals emit quitRequested twice.
    [[maybe_unused]] auto got = ::read(m_pipe[1], &byte, 1);
    Q_EMIT quitRequested();
}

} // namespace folio
