#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace folio {

/// The program's icon: a closed notebook, drawn on a 32 by 32 grid so the
/// executable needs no image files beside it. The installed theme icons are
/// made from the same drawing at build time.

/// The window icon, at 32 by 32 pixels.
[[nodiscard]] QIcon appIcon();

/// The drawing at `size` by `size` pixels.
[[nodiscard]] QImage appIconImage(int size);

/// The drawing as a scalable SVG document.
[[nodiscard]] QByteArray appIconSvg();

} // namespace folio
