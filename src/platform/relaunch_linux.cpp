#include "platform/relaunch.h"

#include "platform/instancelock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <vector>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace folio {
namespace {

constexpr int kPollMs = 50;

bool lockHeldElsewhere(const QString &lockPath)
{
    auto probe = InstanceLock::open(lockPath);
    // Taking the lock for a moment only makes the new copy retry.
    return probe && !probe->tryLock();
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

    const QByteArray name = plan.restartEntry.left(plan.restartEntry.indexOf('=') + 1);
    QByteArray entry = plan.restartEntry;
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e) {
        if (!QByteArrayView(*e).startsWith(name))
            envp.push_back(*e);
    }
    envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, plan.workingDirectory.constData());
    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return std::unexpected(result);
    return pid;
}

NewCopy watchNewCopy(pid_t pid, const QString &lockPath, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return NewCopy::Ended;
        if (lockHeldElsewhere(lockPath))
            return NewCopy::CameUp;
        if (deadline.hasExpired())
            break;
        QThread::msleep(kPollMs);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return NewCopy::Silent;
}

} // namespace folio
