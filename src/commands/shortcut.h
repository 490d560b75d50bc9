#pragma once

#include "commands/hostrequest.h"

#include <QString>

namespace folio {

/// One code point of a shortcut title: letters and digits in the Unicode
/// sense (the Alphabetic property, or a number category Nd, Nl, No), the
/// space, "#", "-" and "_" stay; everything else becomes "_".
[[nodiscard]] char32_t map_shortcut_title_char(char32_t c);

/// The file name base for a notebook title: each code point mapped, spaces
/// trimmed at both ends, "Notebook" when nothing is left.
[[nodiscard]] QString shortcutTitle(const QString &title);

/// The `attempt`-th file name for a shortcut title: "<base>.desktop", then
/// "<base> (2).desktop", "<base> (3).desktop" …, the base cut at a code point
/// so that the whole name fits the file system's 255 bytes.
[[nodiscard]] QString shortcutFileName(const QString &shortcutTitle, int attempt);

/// Puts a launcher for the notebook `id` on the Desktop, running
/// `programPath` with the notebook's deep link, under a name no file had.
/// Answers the file's full path, or the one error text.
[[nodiscard]] CommandResult createShortcut(const QString &programPath, const QString &id, const QString &title);

/// `create_shortcut` (`id`, `title`) for the running program.
CommandResult create_shortcut(const HostRequest &request);

} // namespace folio
