// The folders and files the emulator inherits, opened through the host and kept for the exec.
#include "platform/emulator/emulator_inheritance.h"

namespace platform {

namespace fs = std::filesystem;

// Shared end of the three openers: a refusal becomes a Failure and leaves kept_ as it was, a
// success is held in kept_ and only its name goes back.
FailureOr<std::string> EmulatorInheritance::keep(host::HostResult<host::Inherited> opened, FailureNumber missing,
                                                 const fs::path& path) {
    if (opened.failed()) {
        // Only accessDenied overrides the caller's number; the HostRefusal below still carries the
        // host's own condition.
        const FailureNumber number =
            opened.error() == host::HostCondition::accessDenied ? FailureNumber::pathFileAccessError : missing;
        return Failure{number, HostRefusal{path.string(), opened.error()}};
    }
    // Copied before the move below, which may leave the name in `opened` emptied.
    std::string name = opened->name;
    kept_.push_back(std::move(opened.value()));
    return name;
}

FailureOr<std::string> EmulatorInheritance::keepFolder(const fs::path& folder) {
    return keep(host::openFolderToInherit(folder), FailureNumber::pathNotFound, folder);
}

FailureOr<std::string> EmulatorInheritance::keepFile(const fs::path& file) {
    return keep(host::openFileToInherit(file), FailureNumber::fileNotFound, file);
}

// No path of its own, so a refusal carries an empty one.
FailureOr<std::string> EmulatorInheritance::keepEmptyFile() {
    return keep(host::openEmptyToInherit(), FailureNumber::fileNotFound, {});
}

// Appended without a search: a name set twice stays twice, in order.
void EmulatorInheritance::setVariable(std::string name, std::string value) {
    variables_.emplace_back(std::move(name), std::move(value));
}

void EmulatorInheritance::handOver() {
    for (const auto& inherited : kept_) host::keepAcrossReplacement(inherited, true);
    setVariables();
}

// kept_ is not emptied, so what was opened stays held after a refused exec.
void EmulatorInheritance::takeBack() {
    for (const auto& inherited : kept_) host::keepAcrossReplacement(inherited, false);
    restoreVariables();
}

} // namespace platform
