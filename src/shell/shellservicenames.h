#pragma once

#include <QStringView>

/// Names of the shell services as the page calls them ("facility:command").
namespace folio::shellservice {

inline constexpr QStringView kOpenDialog = u"dialog:open";
inline constexpr QStringView kSaveDialog = u"dialog:save";
inline constexpr QStringView kOpenUrl = u"opener:open-url";
inline constexpr QStringView kRevealItem = u"opener:reveal-item";
inline constexpr QStringView kRestart = u"process:restart";
inline constexpr QStringView kIsFullScreen = u"window:is-fullscreen";
inline constexpr QStringView kSetFullScreen = u"window:set-fullscreen";
inline constexpr QStringView kCurrentDeepLinks = u"deep-link:get-current";
inline constexpr QStringView kUpdaterCheck = u"updater:check";
inline constexpr QStringView kUpdaterDownloadAndInstall = u"updater:download-and-install";
inline constexpr QStringView kUpdaterCancel = u"updater:cancel";
inline constexpr QStringView kUpdaterDownloadAndVerify = u"updater:download-and-verify";
/// The page tells the host whether it wants to be asked before closing.
inline constexpr QStringView kCloseGuard = u"window:close-guard";
/// The page has written its pending saves after a close request.
inline constexpr QStringView kCloseReady = u"window:close-ready";

/// The host asks the page to write pending saves before it closes.
inline constexpr QStringView kFlushEvent = u"notebook-flush";
/// The updater's download events: started, progress, finished.
inline constexpr QStringView kUpdaterEvent = u"updater://download";
/// The deep-link facility's new-URL event.
inline constexpr QStringView kNewUrlEvent = u"deep-link://new-url";

} // namespace folio::shellservice
