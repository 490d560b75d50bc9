/*
 * Moves ownership of a descriptor between objects by leaving -1 behind, so that one owner closes
 * it.
 */
#include "base/filedescriptor.h"

#include <utility>

#include <unistd.h>

namespace folio {

FileDescriptor::~FileDescriptor()
{
    close();
}

FileDescriptor::FileDescriptor(FileDescriptor &&other) noexcept : m_fd(other.release()) {}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

void FileDescriptor::reset(int fd)
{
    close();
    m_fd = fd;
}

int FileDescriptor::release()
{
    return std::exchange(m_fd, -1);
}

bool FileDescriptor::close()
{
    // The member is emptied before the close, so a second call or the destructor finds -1.
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || ::close(fd) == 0;
}

} // namespace folio
