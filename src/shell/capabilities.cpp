#include "shell/capabilities.h"

#include "shell/shellservicenames.h"

#include <algorithm>
#include <array>

namespace folio {

bool isShellServiceGranted(QStringView name)
{
    using namespace shellservice;
    // The services the web application calls, and nothing else the shell
    // could do (window changes, message dialogs, tray, menus …).
    static constexpr std::array granted{
        kOpenDialog,   kSaveDialog,     kOpenUrl,           kRevealItem, kRestart,
        kIsFullScreen, kSetFullScreen,  kCurrentDeepLinks,  kCloseGuard, kCloseReady,
        kUpdaterCheck, kUpdaterDownloadAndInstall, kUpdaterCancel, kUpdaterDownloadAndVerify,
    };
    return std::ranges::any_of(granted, [name](QStringView g) { return g == name; });
}

bool isOpenerUrlInScope(QStringView url)
{
    static constexpr std::array<QStringView, 4> prefixes{u"mailto:", u"tel:", u"http://", u"https://"};
    return std::ranges::any_of(prefixes, [url](QStringView prefix) { return url.startsWith(prefix); });
}

} // namespace folio
