#pragma once
// Where the pipeline tests find their tables, and a file's bytes read and written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pipelinetest {

// The source tree (PELLORIN_SOURCE), which holds examples/ and, beside it,
// the shared recordings.
inline std::filesystem::path Source() {
    const char* source = std::getenv("PELLORIN_SOURCE");
    return source ? std::filesystem::path(source) : std::filesystem::path(".");
}

// The whole file; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.append(chunk, n);
        std::fclose(file);
    }
    return bytes;
}

// Writes text as the whole file.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
}

} // namespace pipelinetest
