#pragma once

#include <QStringView>

namespace folio {

/// Shell services the app's pages may call; every other name is refused
/// before anything runs.
[[nodiscard]] bool isShellServiceGranted(QStringView name);

/// The opener's scope: "mailto:*", "tel:*", "http://*", "https://*".
[[nodiscard]] bool isOpenerUrlInScope(QStringView url);

} // namespace folio
