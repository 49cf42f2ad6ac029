/*
 * A test helper that makes a fresh, uniquely named directory under the system temp directory and
 * deletes it with its contents when the object goes out of scope. `path` joins a name onto it, and
 * `write` stores bytes there in binary mode and returns the full path. It cannot be copied, so
 * only one object ever removes the directory.
 */
#pragma once
// A private directory for files a test writes; removed with everything in it.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <cstdlib>

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellorin-XXXXXX").string();
        // `mkdtemp` overwrites the XXXXXX in the buffer in place, so the pattern must be a
        // writable string.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        // Owner permissions are given back first, so that `remove_all` can still get in. Errors
        // are ignored, so the destructor never throws.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(std::string_view name) const { return (path_ / name).string(); }

    std::string write(std::string_view name, std::string_view bytes) const {
        const std::string file = path(name);
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};
