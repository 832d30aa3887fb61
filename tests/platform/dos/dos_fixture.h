// Shared pieces of the DOS service tests: a scratch game directory on the real file system,
// file helpers and the failure number an operation raises.
#pragma once

#include "platform/dos/dos.h"
#include "platform/host/failure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace dostest {

namespace fs = std::filesystem;

// The failure number `operation` raises, or 0 when it completes.
template <typename Operation>
int failureOf(Operation&& operation) {
    try {
        operation();
    } catch (const platform::Failure& failure) {
        return static_cast<int>(failure.number);
    }
    return 0;
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory for one test, removed afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (fs::temp_directory_path() / "varnok-dos-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A game directory as drive C: (no drive links) with a DOS layer on it.
class GameDirectoryTest : public ::testing::Test {
protected:
    GameDirectoryTest() {
        fs::create_directories(game());
        fs::create_directories(links());
    }
    fs::path game() const { return scratch_.path() / "game"; }
    fs::path links() const { return scratch_.path() / "dosdevices"; }
    platform::DosConfig config() const {
        platform::DosConfig c;
        c.startDirectory = game();
        c.driveMapDirectory = links();
        // The host's own Snaps never count; PATH and the Flatpak installations are empty.
        c.emulator.places.snapDirectory = scratch_.path() / "snap";
        return c;
    }
    platform::Dos& dos() {
        if (!dos_) dos_ = std::make_unique<platform::Dos>(config());
        return *dos_;
    }

    ScratchDirectory scratch_;
    std::unique_ptr<platform::Dos> dos_;
};

} // namespace dostest
