#include "shell/capabilities.h"

#include "bridge/bridgenames.h"

#include <algorithm>
#include <array>

namespace folio {

bool isShellServiceGranted(QStringView name)
{
    // The services the web application calls, and nothing else the shell
    // could do (window changes, message dialogs, tray, menus …).
    return std::ranges::any_of(bridge::kServiceNames, [name](QStringView g) { return g == name; });
}

bool isOpenerUrlInScope(QStringView url)
{
    return std::ranges::any_of(bridge::kOpenerScope, [url](QStringView prefix) { return url.startsWith(prefix); });
}

} // namespace folio
