#pragma once

#include <filesystem>

namespace mmdb::test {

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes away. Each fixture that needs files (databases, lock files, logs)
// makes its own, so tests never share state through the file system.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace mmdb::test
