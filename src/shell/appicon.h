#pragma once

#include <QIcon>

namespace folio {

/// The default window icon: a closed notebook, drawn at 32 by 32 pixels so
/// the executable needs no image files beside it.
[[nodiscard]] QIcon appIcon();

} // namespace folio
