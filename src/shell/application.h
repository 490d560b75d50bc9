#pragma once

namespace folio {

/// Process exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStartupFailed = 101;
/// A copy of the program runs but does not take the hand-over.
inline constexpr int kExitAnotherCopyUnreachable = 1;

/// Starts the host in its fixed order and runs the event loop; returns the
/// process exit code.
int run(int argc, char **argv);

} // namespace folio
