#include "support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

namespace testing_support {

TempDir::TempDir() {
    // A name nobody has taken, made by this process alone (as mkdtemp makes it, on every host).
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "varnok-test-%08x", static_cast<unsigned>(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(base / name, ec)) {
            std::filesystem::permissions(base / name, std::filesystem::perms::owner_all, ec);
            path_ = base / name;
            return;
        }
    }
    throw std::runtime_error("no scratch directory could be made");
}

TempDir::TempDir(const TempDir& parent, std::string_view name) : path_(parent.path() / name) {
    std::filesystem::create_directory(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only files and directories behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
    }
    // A program a test has just killed may still be ending and write a last file meanwhile,
    // which stops remove_all with "not empty": try again for a moment.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::remove_all(path_, ignored);
        if (!std::filesystem::exists(path_, ignored)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TempDir::write(const std::filesystem::path& relative, std::string_view bytes) const {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const std::filesystem::path& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::exists(const std::filesystem::path& relative) const { return std::filesystem::exists(path_ / relative); }

} // namespace testing_support
