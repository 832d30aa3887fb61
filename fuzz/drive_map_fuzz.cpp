// Fuzzes the drive links: the input builds a scratch tree and a folder of drive links, then the
// drive map is made with a start directory in that tree. Its first part, up to a byte 0, is the
// start directory below the tree (components split by '/'); then each link is a letter byte, a
// kind byte (a link to a folder of the tree, named by what follows up to a byte 0; a link to
// nothing; a link to a file; a plain file in the link's place) and its text. Every drive must map
// to a directory or fail as DOS does (68, 71, 75), and the start drive must hold the start
// directory under DOS names that name it again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/drive_map.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The next part of the input up to a byte 0.
std::string_view part(const std::uint8_t* data, std::size_t size, std::size_t& i) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t end = std::min(all.find('\0', i), size);
    const std::string_view text = all.substr(i, end - i);
    i = end + 1;
    return text;
}

// A relative path of usable components: none empty, "." or "..", each at most 40 bytes.
fs::path relative(std::string_view text) {
    fs::path path;
    std::size_t at = 0;
    for (int depth = 0; at <= text.size() && depth < 6; ++depth) {
        const std::size_t slash = std::min(text.find('/', at), text.size());
        const std::string_view c = text.substr(at, slash - at);
        at = slash + 1;
        if (c.empty() || c == "." || c == ".." || c.size() > 40) continue;
        path /= std::string(c);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const testing_support::TempDir scratch;
    const fs::path tree = scratch.path() / "tree";
    const fs::path folder = scratch.path() / "dosdevices";
    std::error_code ec;
    fs::remove_all(tree, ec);
    fs::remove_all(folder, ec);
    fs::create_directories(tree);
    fs::create_directories(folder);
    std::ofstream(tree / "file") << "x";

    std::size_t i = 0;
    const fs::path start = tree / relative(part(data, size, i));
    fs::create_directories(start, ec);
    if (ec) return 0;
    for (int links = 0; i + 2 <= size && links < 8; ++links) {
        const char letter = static_cast<char>('a' + data[i] % 26);
        const unsigned kind = data[i + 1] % 4;
        i += 2;
        const fs::path target = tree / relative(part(data, size, i));
        const fs::path link = folder / std::string{letter, ':'};
        if (fs::exists(fs::symlink_status(link, ec))) continue;
        if (kind == 0) {
            fs::create_directories(target, ec);
            fs::create_directory_symlink(target, link, ec);
        } else if (kind == 1) {
            fs::create_directory_symlink(scratch.path() / "nowhere", link, ec);
        } else if (kind == 2) {
            fs::create_symlink(tree / "file", link, ec);
        } else {
            std::ofstream(link) << "x";
        }
    }

    const platform::DriveMap map(folder, start);
    const char startDrive = map.startDrive();
    if (startDrive < 'A' || startDrive > 'Z') std::abort();
    using platform::FailureNumber;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto root = map.root(letter);
        if (!root.failed()) {
            if (!fs::is_directory(root.value(), ec)) std::abort();
            continue;
        }
        const FailureNumber failure = root.failure().number;
        if (failure != FailureNumber::deviceUnavailable && failure != FailureNumber::diskNotReady &&
            failure != FailureNumber::pathFileAccessError)
            std::abort();
        if (letter == startDrive) std::abort(); // the start directory is always reachable
        // Floppy drives are always there, without a disk at worst.
        if (failure == FailureNumber::deviceUnavailable && (letter == 'A' || letter == 'B')) std::abort();
    }
    // The start drive's root holds the start directory, as many levels up as there are components,
    // each of which DOS names again as it is.
    const auto& components = map.startComponents();
    fs::path up = fs::canonical(start);
    for (std::size_t k = 0; k < components.size(); ++k) up = up.parent_path();
    if (!fs::equivalent(up, map.root(startDrive).value(), ec) || ec) std::abort();
    const platform::DosName name{startDrive, components};
    const auto again =
        platform::resolveName(platform::dosForm(name), platform::DosPlace{}, platform::Wildcards::refused);
    if (again.failed() || again->components != components) std::abort();
    return 0;
}
