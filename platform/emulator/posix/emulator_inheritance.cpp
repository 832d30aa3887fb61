// The emulator's inheritance on POSIX: descriptors opened close-on-exec and left open only for the
// exec, each named /proc/self/fd/N, which leads to the folder or file opened however it is named
// now; the variables set in the process's environment for the exec and taken back after a refusal.
#include "platform/emulator/emulator_inheritance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// A folder is only passed through, never read by the launcher: a path descriptor needs no right
// to read it.
#ifdef O_PATH
constexpr int folderAccess = O_PATH;
#else
constexpr int folderAccess = O_RDONLY;
#endif

constexpr const char* nullDevice = "/dev/null";

std::string nameOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

Failure refusal(FailureNumber missing, const fs::path& path, int error) {
    const FailureNumber number = error == EACCES || error == EPERM ? FailureNumber::pathFileAccessError : missing;
    return {number, HostCause{HostCause::Kind::refused, path.string(), error, {}}};
}

} // namespace

EmulatorInheritance::EmulatorInheritance(EmulatorInheritance&& other) noexcept
    : kept_(std::move(other.kept_)), variables_(std::move(other.variables_)), before_(std::move(other.before_)) {
    other.kept_.clear();
}

EmulatorInheritance& EmulatorInheritance::operator=(EmulatorInheritance&& other) noexcept {
    if (this != &other) {
        for (const int fd : kept_) ::close(fd);
        kept_ = std::move(other.kept_);
        other.kept_.clear();
        variables_ = std::move(other.variables_);
        before_ = std::move(other.before_);
    }
    return *this;
}

EmulatorInheritance::~EmulatorInheritance() {
    for (const int fd : kept_) ::close(fd);
}

FailureOr<std::string> EmulatorInheritance::keepFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), folderAccess | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return refusal(FailureNumber::pathNotFound, folder, errno);
    kept_.push_back(fd);
    return nameOf(fd);
}

FailureOr<std::string> EmulatorInheritance::keepFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refusal(FailureNumber::fileNotFound, file, errno);
    kept_.push_back(fd);
    return nameOf(fd);
}

FailureOr<std::string> EmulatorInheritance::keepEmptyFile() { return keepFile(nullDevice); }

void EmulatorInheritance::setVariable(std::string name, std::string value) {
    variables_.emplace_back(std::move(name), std::move(value));
}

void EmulatorInheritance::handOver() {
    for (const int fd : kept_) ::fcntl(fd, F_SETFD, 0);
    before_.clear();
    for (const auto& [name, value] : variables_) {
        // Kept only to be put back: the launcher's own reading of its environment is done by now.
        const char* was = std::getenv(name.c_str());
        before_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

void EmulatorInheritance::takeBack() {
    for (const int fd : kept_) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
    before_.clear();
}

} // namespace platform
