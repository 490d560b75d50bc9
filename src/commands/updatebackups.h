#pragma once

#include "commands/hostrequest.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace folio {

/// A stamp or name as a file-name part: ASCII letters, digits, blank, "-",
/// "." and "_" stay, every other character becomes "_"; dots and blanks are
/// trimmed from both ends; nothing left gives "backup"; at most 80 characters.
[[nodiscard]] QString sanitize_backup_part(const QString &text);

/// `write_update_backup`: writes one notebook's safety copy into the run
/// folder `<dataFolder>/update-backups/<stamp>/` and keeps the newest run
/// folders. `stampHeader` and `nameHeader` are the raw header values (none
/// when absent); `body` is none when the request did not carry raw bytes.
[[nodiscard]] CommandResult writeUpdateBackup(const QString &dataFolder, const std::optional<QByteArray> &stampHeader,
                                              const std::optional<QByteArray> &nameHeader,
                                              const std::optional<QByteArray> &body);

/// Keeps the run folder `current` and the newest others, three in all, in
/// the open `update-backups` folder; only real folders are counted and
/// removed, and no link is followed. Failures to remove are ignored.
void prune_update_backups(int backupsFd, const QByteArray &current);

/// At start: an `update-backups` folder that others can enter (as older
/// versions made it) becomes the user's alone.
void closeUpdateBackups(const QString &dataFolder);

/// The dispatcher's entry, given the application-data folder.
CommandResult call_write_update_backup(const HostRequest &request, const QString &dataFolder);

} // namespace folio
