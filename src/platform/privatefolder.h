#pragma once

#include <QString>

namespace folio {

/// Makes `path` a folder that only the user can enter (mode 0700, owned by
/// the user), creating it when missing; false when it cannot be one.
[[nodiscard]] bool makePrivateFolder(const QString &path);

} // namespace folio
