// What the emulator's process takes over from the launcher's besides its command line: the
// folders it mounts and the files it reads, each opened here once and named to the emulator by a
// path that leads to what was opened, whatever its own path holds or comes to name; and
// variables set for the emulator alone. Held from the start's forming to the exec; the variables'
// setting is the host's folder's.
#pragma once

#include "platform/host/failure.h"
#include "platform/host/inherited.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class EmulatorInheritance {
public:
    // Opens the folder `folder`, its links followed, and gives the name the emulator reaches it by.
    // Fails with pathNotFound, or pathFileAccessError where the host refuses the access, naming
    // the folder and the host's refusal.
    FailureOr<std::string> keepFolder(const std::filesystem::path& folder);
    // The same for a file the emulator reads: fileNotFound or pathFileAccessError.
    FailureOr<std::string> keepFile(const std::filesystem::path& file);
    // A file that holds nothing, for an emulator that must be given some settings file.
    FailureOr<std::string> keepEmptyFile();
    // Sets the variable `name` to `value` for the emulator.
    void setVariable(std::string name, std::string value);
    // The variables set for the emulator, in order.
    const std::vector<std::pair<std::string, std::string>>& variables() const { return variables_; }

    // Right before the exec: what is kept stays open across it, the variables are set.
    void handOver();
    // After an exec the host refused: closed at an exec again, the variables as they were before
    // handOver.
    void takeBack();

private:
    FailureOr<std::string> keep(host::HostResult<host::Inherited> opened, FailureNumber missing,
                                const std::filesystem::path& path);
    void setVariables();
    void restoreVariables();

    std::vector<host::Inherited> kept_;
    std::vector<std::pair<std::string, std::string>> variables_;
    std::vector<std::pair<std::string, std::optional<std::string>>> before_;
};

} // namespace platform
