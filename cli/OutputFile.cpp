#include "cli/OutputFile.h"

#include "cli/FdWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

std::string WriteOutputFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    errno = 0;
    const bool written = WriteAll(fd, bytes);
    const int writeError = errno;
    // close() reports what a full disk or a network file system kept back.
    const bool closed = ::close(fd) == 0;
    if (!written) return std::strerror(writeError != 0 ? writeError : EIO);
    if (!closed) return std::strerror(errno);
    return {};
}

} // namespace cli
