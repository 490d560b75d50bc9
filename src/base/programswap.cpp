/*
 * Replaces a program file with a new one and keeps the old one until the new one is confirmed. A
 * StagedProgram owns a temporary file in the program's folder; install() links the old program to
 * a kept name and renames the new file over the program. From then on the kept name carries the
 * state: confirmUpdatedProgram() removes it, while rollBackProgram() renames it back. A lock on
 * the kept file lets its holder keep putBackUnconfirmedProgram() from acting.
 */
#include "base/programswap.h"

#include "base/atomicwrite.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folio {
namespace {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // For "/app" the slash is at 0 and the cut would be empty, so the root is named outright.
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray previousOf(const QByteArray &program) { return program + ".previous"; }

FileDescriptor openFolder(const QByteArray &path)
{
    return FileDescriptor(::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

StagedProgram::StagedProgram(QByteArray program, FileDescriptor folder, QByteArray name, FileDescriptor file)
    : m_program(std::move(program)), m_folder(std::move(folder)), m_name(std::move(name)), m_file(std::move(file))
{
}

StagedProgram::StagedProgram(StagedProgram &&other) noexcept
    : m_program(std::move(other.m_program)), m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name)),
      m_file(std::move(other.m_file))
{
    // An empty name tells discard() that there is nothing to remove; otherwise the moved-from
    // object could delete the file its new owner is still using.
    other.m_name.clear();
}

StagedProgram::~StagedProgram() { discard(); }

void StagedProgram::discard()
{
    m_file.close();
    if (!m_name.isEmpty() && m_folder.isValid())
        ::unlinkat(m_folder.get(), m_name.constData(), 0);
    m_name.clear();
}

std::expected<StagedProgram, int> StagedProgram::create(const QByteArray &programPath)
{
    // A bare name has no slash, and folderOf() would take its folder to be "/".
    if (!programPath.startsWith('/'))
        return std::unexpected(EINVAL);
    FileDescriptor folder = openFolder(programPath);
    if (!folder.isValid())
        return std::unexpected(errno);
    // Only the user can read the new file, and nobody can run it, until its
    // signature is checked.
    auto partial = createPartialAt(folder.get(), 0600);
    if (!partial)
        return std::unexpected(partial.error());
    return StagedProgram(programPath, std::move(folder), std::move(partial->name), std::move(partial->fd));
}

std::expected<ProgramSwap, int> StagedProgram::install()
{
    const QByteArray fileName = fileNameOf(m_program);
    const QByteArray previous = previousOf(m_program);
    const QByteArray previousName = fileNameOf(previous);
    const auto fail = [this](int code) -> std::expected<ProgramSwap, int> {
        discard();
        return std::unexpected(code);
    };

    struct stat old {};
    if (::fstatat(m_folder.get(), fileName.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(errno);
    if (!S_ISREG(old.st_mode))
        return fail(EINVAL);
    // Mode and contents are settled before the rename, so the program's name never leads to a file
    // that cannot be run or is not yet synced.
    if (::fchmod(m_file.get(), old.st_mode & 07777) != 0 || ::fsync(m_file.get()) != 0)
        return fail(errno);
    // Linux refuses to run a file that is open for writing, so the descriptor must be closed
    // before the new program starts.
    if (!m_file.close())
        return fail(errno);

    // The old program stays reachable under its kept name until the new one
    // is known to start.
    if (::unlinkat(m_folder.get(), previousName.constData(), 0) != 0 && errno != ENOENT)
        return fail(errno);
    // linkat() does not overwrite, hence the removal above. A link, unlike a rename, leaves the
    // program at its own name throughout.
    if (::linkat(m_folder.get(), fileName.constData(), m_folder.get(), previousName.constData(), 0) != 0)
        return fail(errno);
    if (::renameat(m_folder.get(), m_name.constData(), m_folder.get(), fileName.constData()) != 0) {
        // Saved first, because the unlinkat() below may overwrite errno.
        const int code = errno;
        ::unlinkat(m_folder.get(), previousName.constData(), 0);
        return fail(code);
    }
    // The temporary name no longer exists after the rename, so the destructor must not try to
    // remove it.
    m_name.clear();
    ::fsync(m_folder.get());
    return ProgramSwap{m_program, previous};
}

std::expected<void, int> rollBackProgram(const ProgramSwap &swap)
{
    // One rename: the new program's confirmation (the kept copy's removal)
    // and the roll-back cannot both succeed.
    if (::rename(swap.previous.constData(), swap.program.constData()) != 0)
        return std::unexpected(errno);
    const FileDescriptor folder = openFolder(swap.program);
    if (folder.isValid())
        ::fsync(folder.get());
    return {};
}

QByteArray previousProgramOf(const QByteArray &programPath) { return previousOf(programPath); }

FileDescriptor holdPreviousProgram(const QByteArray &previous)
{
    FileDescriptor held(::open(previous.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    // LOCK_NB makes a second holder fail at once instead of waiting. The lock lasts as long as the
    // returned descriptor stays open.
    if (held.isValid() && ::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
        return FileDescriptor();
    return held;
}

bool confirmUpdatedProgram(const QByteArray &programPath)
{
    if (::unlink(previousOf(programPath).constData()) != 0)
        return false;
    const FileDescriptor folder = openFolder(programPath);
    if (folder.isValid())
        ::fsync(folder.get());
    return true;
}

bool putBackUnconfirmedProgram(const QByteArray &programPath)
{
    const QByteArray previous = previousOf(programPath);
    struct stat info {};
    if (::lstat(previous.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The lock belongs to the open file and not to its name, so it stays held through the rename
    // until this function returns.
    const FileDescriptor held = holdPreviousProgram(previous);
    if (!held.isValid())
        return false;
    return bool(rollBackProgram(ProgramSwap{programPath, previous}));
}

void cleanUpProgramFolder(const QByteArray &programPath)
{
    const FileDescriptor folder = openFolder(programPath);
    if (folder.isValid())
        sweepStalePartials(folder.get());
}

} // namespace folio
