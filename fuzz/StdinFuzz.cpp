// pellorin-play's standard input from arbitrary bytes, written into a pipe by
// a second thread in pieces of varying size (byte 0: the piece size, 1 to 256
// bytes): the reader gets every byte in order, and the table read from it is
// the one the same bytes give as a file.
#include "fuzz/Check.h"
#include "fuzz/ScratchFile.h"
#include "waveform/LoadError.h"
#include "waveform/Table.h"
#include "waveform/TextRoutines.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using fuzz::Check;

// A pipe's two ends, closed when it goes.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { Check(::pipe2(ends, O_CLOEXEC) == 0, "a pipe"); }
    ~Pipe() {
        for (const int fd : ends)
            if (fd >= 0) ::close(fd);
    }
    void closeWriter() {
        ::close(ends[1]);
        ends[1] = -1;
    }
};

void WriteInPieces(int fd, std::string_view bytes, std::size_t piece) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), std::min(piece, bytes.size()));
        if (put < 0 && errno == EINTR) continue;
        Check(put > 0, "the pipe takes the input");
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

std::string Describe(const waveform::LoadedTable& loaded) {
    const waveform::Table& table = *loaded.table;
    std::string text = std::to_string(table.rowCount()) + " " + std::to_string(table.columnCount());
    for (std::size_t row = 0; row < table.rowCount(); ++row)
        text += "\n" + table.rowText(row);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = std::size_t{data[0]} + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    Pipe pipe;
    std::thread writer([&] {
        WriteInPieces(pipe.ends[1], bytes, piece);
        pipe.closeWriter();
    });
    std::string read;
    try {
        read = waveform::StreamToString(pipe.ends[0]);
    } catch (const waveform::LoadError&) {
        writer.join();
        fuzz::Fail("a pipe that ends is read to its end");
    }
    writer.join();
    Check(read == bytes, "every byte, in order");

    static const fuzz::ScratchFile file;
    file.write(std::span(data + 1, size - 1));
    std::string piped, named;
    try {
        piped = Describe(waveform::LoadTableText(read, "stdin", {}));
    } catch (const waveform::LoadError& e) {
        piped = std::string("error: ") + e.what();
    }
    try {
        named = Describe(waveform::LoadTable(file.path(), {}, {}));
    } catch (const waveform::LoadError& e) {
        named = std::string("error: ") + e.what();
    }
    Check(piped == named, "the same table as from a file");
    return 0;
}
