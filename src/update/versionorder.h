#pragma once

#include <QStringView>

namespace folio {

/// Orders two version texts: -1, 0 or 1. Core numbers first (a missing
/// position counts 0), then a pre-release sorts below its release and two
/// pre-releases compare identifier by identifier; build metadata and one
/// leading "v" are ignored.
[[nodiscard]] int compareVersions(QStringView a, QStringView b);

} // namespace folio
