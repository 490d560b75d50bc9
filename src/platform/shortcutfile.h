#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace folio {

/// The desktop shortcut of this platform: a freedesktop launcher that runs
/// the program with one link.

/// The file name's ending, after the shortcut title.
inline constexpr QStringView kShortcutFileExtension = u".desktop";

/// The program's icon in the icon theme, as the installation names it: a
/// launcher names its icon, the program file itself holds none.
inline constexpr QStringView kAppIconName = u"quillhaven-folioverse";

/// The file's permission bits: file managers run a launcher only with its run
/// bit set.
inline constexpr unsigned kShortcutFileMode = 0755;

/// The whole file: UTF-8 with line feeds. `title` is shown as the launcher's
/// name only; the command line holds nothing but the quoted program path and
/// `link`, which the caller has checked.
[[nodiscard]] QByteArray shortcutFileContent(const QString &programPath, const QString &link, const QString &title);

} // namespace folio
