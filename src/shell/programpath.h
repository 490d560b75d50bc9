#pragma once

#include <QString>

namespace folio {

/// Records the program file's path; called once at start. After an update
/// renames a new file over it, the system names the running file as deleted,
/// so a restart must start the path recorded here.
void recordProgramPath();

/// The path recorded at start (the application's own before that).
[[nodiscard]] QString programPath();

} // namespace folio
