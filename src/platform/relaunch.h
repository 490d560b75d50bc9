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
    /// Environment entries ("NAME=value") for the new copy: that it is a
    /// restart, which socket this copy leaves it, whether it is an update.
    QList<QByteArray> entries;
};

/// Starts the program as a child with this process's environment plus the
/// plan's entry; gives its process id or the errno.
[[nodiscard]] std::expected<pid_t, int> spawnCopy(const RelaunchPlan &plan);

enum class NewCopy {
    Confirmed, ///< it confirmed that it started: its kept predecessor is gone
    Ended,     ///< it ended without confirming
    Silent,    ///< it neither confirmed nor ended within the wait; still running
};

/// Waits up to `waitMs` for an updated copy to confirm that it started, which
/// it does by removing the kept program `previous`, or to end.
[[nodiscard]] NewCopy watchUpdatedCopy(pid_t pid, const QByteArray &previous, int waitMs);

/// Ends a started copy at once and reaps it.
void endCopy(pid_t pid);

} // namespace folio
