#pragma once

#include "base/filedescriptor.h"

#include <QByteArray>

#include <expected>
#include <optional>

namespace folio {

/// An installed program file and the copy of the one it replaced
/// (`<program>.previous`), kept until the new one is known to start.
struct ProgramSwap {
    QByteArray program;
    QByteArray previous;
};

/// A new program file being written beside the running one: in the same
/// folder, so that putting it in place is one atomic rename. Created
/// exclusively with mode 0600; removed again unless installed.
class StagedProgram final {
public:
    /// Fails with the errno when the program's folder does not take a new
    /// file (a read-only or system folder).
    [[nodiscard]] static std::expected<StagedProgram, int> create(const QByteArray &programPath);
    StagedProgram(StagedProgram &&other) noexcept;
    StagedProgram &operator=(StagedProgram &&) = delete;
    Q_DISABLE_COPY(StagedProgram)
    ~StagedProgram();

    [[nodiscard]] int fd() const { return m_file.get(); }
    [[nodiscard]] QByteArray path() const { return m_program.left(m_program.lastIndexOf('/') + 1) + m_name; }

    /// Puts the new file in place of the program: the old file's mode, synced,
    /// the old file kept as `<program>.previous` (a hard link), renamed over
    /// the program, the folder synced. Gives the errno of a failing step;
    /// the program is then unchanged.
    [[nodiscard]] std::expected<ProgramSwap, int> install();

private:
    StagedProgram(QByteArray program, FileDescriptor folder, QByteArray name, FileDescriptor file);
    void discard();

    QByteArray m_program;
    FileDescriptor m_folder;
    QByteArray m_name;
    FileDescriptor m_file;
};

/// Puts the kept program back in place of a new one that did not start.
/// ENOENT: there is no kept program any more, because the new one confirmed
/// that it started (or another start put it back first).
[[nodiscard]] std::expected<void, int> rollBackProgram(const ProgramSwap &swap);

/// The kept program's name beside `programPath`.
[[nodiscard]] QByteArray previousProgramOf(const QByteArray &programPath);

/// Held by the copy that installed an update while it waits for the new
/// program to confirm, so that no other start puts the kept program back
/// under it. Invalid when there is nothing to hold.
[[nodiscard]] FileDescriptor holdPreviousProgram(const QByteArray &previous);

/// The new program confirms that it started: the kept copy goes. False when
/// it was gone already (the update was rolled back meanwhile).
bool confirmUpdatedProgram(const QByteArray &programPath);

/// A start that finds a kept program beside `programPath`: the update never
/// confirmed that it started, so the kept program goes back in place, unless
/// the copy that installed it still waits for the confirmation. True when it
/// was put back.
[[nodiscard]] bool putBackUnconfirmedProgram(const QByteArray &programPath);

/// A later start: removes stale temporary files of downloads.
void cleanUpProgramFolder(const QByteArray &programPath);

} // namespace folio
