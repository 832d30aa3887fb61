// Fuzzes the host lookup of DOS names through the kept listings: the input is a sequence of
// steps on one scratch directory, each an operation byte and a name up to a byte 0: the
// launcher's own creation, removal or rename (each noted in the kept listing, as the channels
// do), another program's creation or removal behind its back, and lookups of DOS names. After
// every step the kept listing holds exactly the names the directory has, and a lookup finds a
// host name exactly when the directory has one that stands for the DOS name, the exact spelling
// first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos/directory_listings.h"
#include "platform/dos/host_names.h"
#include "platform/host/seam.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> namesOnDisk(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> namesKept(platform::DirectoryListings& listings, const fs::path& directory) {
    const auto listed = listings.listing(directory);
    if (listed.failed()) std::abort();
    const platform::DirectoryListing* listing = listed.value();
    std::set<std::string> names;
    listing->forEach([&](const platform::ListedEntry& e) {
        if (!names.insert(std::string(e.name)).second) std::abort(); // listed twice
        return true;
    });
    return names;
}

// A host name the scratch directory can hold, or nothing.
std::optional<std::string> usable(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > 64 || bytes == "." || bytes == "..") return std::nullopt;
    if (bytes.find('/') != std::string_view::npos) return std::nullopt;
    return std::string(bytes);
}

void create(const fs::path& path) { std::ofstream(path) << "x"; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const testing_support::TempDir scratch;
    const fs::path directory = scratch.path() / "drive";
    std::error_code ec;
    fs::remove_all(directory, ec);
    fs::create_directory(directory);
    platform::DirectoryListings listings;

    std::size_t i = 0;
    for (int steps = 0; i < size && steps < 24; ++steps) {
        const unsigned op = data[i++] % 6;
        const std::size_t end = std::string_view(reinterpret_cast<const char*>(data), size).find('\0', i);
        const std::string_view bytes(reinterpret_cast<const char*>(data) + i,
                                     (end == std::string_view::npos ? size : end) - i);
        i = end == std::string_view::npos ? size : end + 1;
        const std::set<std::string> before = namesOnDisk(directory);
        const auto name = usable(bytes);
        switch (op) {
        case 0: // the launcher creates a file
            if (!name || before.count(*name)) break;
            listings.confirm(directory);
            create(directory / *name);
            listings.noteCreated(directory, *name);
            break;
        case 1: // the launcher removes one (the name picks it by its first byte)
        case 2: // or renames one to the name's rest
            if (before.empty() || bytes.empty()) break;
            {
                auto it = before.begin();
                std::advance(it, static_cast<unsigned char>(bytes[0]) % before.size());
                const std::string old = *it;
                listings.confirm(directory);
                if (op == 1) {
                    fs::remove(directory / old);
                    listings.noteRemoved(directory, old);
                } else if (const auto to = usable(bytes.substr(1)); to && *to != old) {
                    fs::rename(directory / old, directory / *to);
                    listings.noteRenamed(directory, old, *to);
                }
            }
            break;
        case 3: // another program creates one
            if (name && !before.count(*name)) create(directory / *name);
            break;
        case 4: // or removes one
            if (name && before.count(*name)) fs::remove(directory / *name);
            break;
        default: { // a lookup of the DOS name
            // A component as the resolver gives them: never "." or "..", no separator.
            if (bytes.empty() || bytes == "." || bytes == ".." || bytes.size() > 12 ||
                bytes.find_first_of("\\/:") != std::string_view::npos)
                break;
            const std::string component(bytes);
            const auto found = platform::findHostName(directory, {component}, listings);
            const std::set<std::string> now = namesOnDisk(directory);
            const auto expected = platform::matchHostName(std::vector<std::string>(now.begin(), now.end()), component);
            if (found.state == platform::HostName::State::found) {
                const std::string got = found.path.filename().string();
                if (!now.count(got) || !platform::matchHostName(std::vector<std::string>{got}, component)) std::abort();
                if (!expected) std::abort();
                if (now.count(platform::hostSpelling(component)) && got != platform::hostSpelling(component))
                    std::abort();
            } else {
                if (found.state != platform::HostName::State::absent || expected) std::abort();
            }
            break;
        }
        }
        if (namesKept(listings, directory) != namesOnDisk(directory)) std::abort();
    }
    return 0;
}
