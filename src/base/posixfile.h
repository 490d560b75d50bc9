#pragma once

#include "base/filedescriptor.h"

#include <QByteArray>

namespace folio {

/// Writes all of `data`, resuming after interrupted and partial writes;
/// false with errno set when a write fails.
[[nodiscard]] bool writeAll(int fd, const QByteArray &data);

} // namespace folio
