/*
 * Starts a new copy of the program, watches whether an updated one starts well, and can end it.
 * spawnCopy() builds the argument and environment arrays for posix_spawn() from its own copies of
 * the plan. The process id it gives is what watchUpdatedCopy() polls and endCopy() kills; both
 * reap the child.
 */
#include "platform/relaunch.h"

#include <QDeadlineTimer>
#include <QThread>

#include <vector>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace folio {
namespace {

constexpr int kPollMs = 50;

bool isEntryNamed(QByteArrayView entry, const QList<QByteArray> &replaced)
{
    for (const QByteArray &own : replaced) {
        // The "=" is part of the comparison: an own entry "A=1" replaces "A=2" but leaves "AB=2"
        // alone.
        if (entry.startsWith(own.left(own.indexOf('=') + 1)))
            return true;
    }
    return false;
}

} // namespace

std::expected<pid_t, int> spawnCopy(const RelaunchPlan &plan)
{
    std::vector<char *> argv;
    QByteArray program = plan.program;
    QList<QByteArray> arguments = plan.arguments;
    argv.push_back(program.data());
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // `envp` points into these strings, as `argv` does into those above, so they must stay
    // unchanged until the spawn returns.
    QList<QByteArray> entries = plan.entries;
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e) {
        if (!isEntryNamed(*e, entries))
            envp.push_back(*e);
    }
    for (QByteArray &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, plan.workingDirectory.constData());
    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawn() returns the error number itself; errno is not used.
    if (result != 0)
        return std::unexpected(result);
    return pid;
}

NewCopy watchUpdatedCopy(pid_t pid, const QByteArray &previous, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        // Confirmed first: a copy that confirmed and was then closed at once
        // by its user started well.
        struct stat info {};
        if (::lstat(previous.constData(), &info) != 0 && errno == ENOENT)
            return NewCopy::Confirmed;
        int status = 0;
        // The copy may have confirmed between the check above and its end, so the file is looked
        // at once more. The child is reaped here, and its id must not be used afterwards.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return ::lstat(previous.constData(), &info) != 0 && errno == ENOENT ? NewCopy::Confirmed : NewCopy::Ended;
        // Tested after both checks, so even a wait of 0 looks once.
        if (deadline.hasExpired())
            return NewCopy::Silent;
        QThread::msleep(kPollMs);
    }
}

void endCopy(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace folio
