#pragma once

#include "commands/hostrequest.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace folio {

/// What a command body gives: its JSON result, or the one error text the page sees.
using NotebookFileResult = CommandResult;

/// The notebook file-name rule: 1 to 220 UTF-8 bytes, no "/", "\", ".." or
/// NUL, and a lower-case form ending in ".diary".
[[nodiscard]] bool isValidDiaryName(const QString &name);

/// `list_diaries`: [name, modified seconds] for every notebook file of a folder.
[[nodiscard]] NotebookFileResult listDiaries(const QString &dir);

/// `read_diary`: the text of one notebook file (at most 200 MiB of UTF-8).
[[nodiscard]] NotebookFileResult readDiary(const QString &dir, const QString &name);

/// `remove_diary`: deletes one notebook file; a file already gone is no failure.
[[nodiscard]] NotebookFileResult removeDiary(const QString &dir, const QString &name);

/// `write_file_at`: replaces the file at the decoded `x-path` with the body.
/// `pathHeader` is the raw header value (none when absent); `body` is none
/// when the request did not carry raw bytes.
[[nodiscard]] NotebookFileResult writeFileAt(const std::optional<QByteArray> &pathHeader,
                                             const std::optional<QByteArray> &body);

// The dispatcher's entries: take the arguments out of the request and run the
// command above.
CommandResult list_diaries(const HostRequest &request);
CommandResult read_diary(const HostRequest &request);
CommandResult call_remove_diary(const HostRequest &request);
CommandResult call_write_file_at(const HostRequest &request);

} // namespace folio
