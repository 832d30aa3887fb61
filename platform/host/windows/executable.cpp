// The running program's file, as Windows names the module.
#include "platform/host/executable.h"

#include <windows.h>

#include <string>

namespace platform::host {

std::filesystem::path executablePath() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

bool runsWindowsPrograms() { return true; }

} // namespace platform::host
