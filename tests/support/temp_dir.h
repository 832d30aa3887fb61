// A fresh directory under the system's temporary directory, or inside another one, removed
// again with its contents.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
public:
    TempDir();
    // The directory `name` inside `parent`, created now: a test keeps all its folders in one.
    TempDir(const TempDir& parent, std::string_view name);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` to the file at `relative` (directories created as needed).
    void write(const std::filesystem::path& relative, std::string_view bytes) const;
    // The file's bytes; empty when it does not exist.
    std::string read(const std::filesystem::path& relative) const;
    bool exists(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

} // namespace testing_support
