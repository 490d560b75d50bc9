#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>

#include <sys/types.h>

namespace folio {

/// How to start the program again after this copy ends.
struct RelaunchPlan {
    QByteArray program;
    QList<QByteArray> arguments; ///< without the program
    QByteArray workingDirectory;
    /// The environment entry ("NAME=value") that tells the new copy it is a
    /// restart and which socket this copy leaves it.
    QByteArray restartEntry;
};

/// Starts the program as a child with this process's environment plus the
/// plan's entry; gives its process id or the errno.
[[nodiscard]] std::expected<pid_t, int> spawnCopy(const RelaunchPlan &plan);

enum class NewCopy {
    CameUp, ///< it holds the profile's lock
    Ended,  ///< it ended before that
    Silent, ///< neither within the wait; it has been ended
};

/// Waits up to `waitMs` for the started copy to take the lock at `lockPath`
/// (this copy must have let go of it). One that stays silent is killed.
[[nodiscard]] NewCopy watchNewCopy(pid_t pid, const QString &lockPath, int waitMs);

} // namespace folio
