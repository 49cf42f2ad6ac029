/*
 * Opens a path read-only and non-blocking, uses fstat on the open descriptor to refuse directories
 * and anything but a regular file, then clears O_NONBLOCK and reports the size. The returned
 * FileHandle closes the descriptor when destroyed, so a check that throws after the open still
 * closes it.
 */
#include "waveform/OpenFile.h"

#include "waveform/LoadError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace waveform::detail {

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FileHandle OpenRegularFile(const std::string& path, std::uint64_t& size) {
    // The lambda's caller passes errno directly in the throw expression, so the reason comes from
    // the call that just failed.
    const auto fail = [](const char* what, int error) {
        return LoadError(std::string(what) + ": " + std::strerror(error));
    };
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) throw fail("cannot open", errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw fail("cannot read", errno);
    if (S_ISDIR(info.st_mode)) throw LoadError("is a directory");
    if (!S_ISREG(info.st_mode)) throw LoadError("is not a regular file (a device or a pipe)");
    const int flags = ::fcntl(file.get(), F_GETFL);
    // If F_GETFL fails, the flags stay as they are and the open still succeeds.
    if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

} // namespace waveform::detail
