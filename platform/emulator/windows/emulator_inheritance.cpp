// The emulator's variables on Windows: set in the process's environment block, which the
// emulator's process is started with, and put back as they were after a refusal.
#include "platform/emulator/emulator_inheritance.h"

#include <windows.h>

#include <vector>

namespace platform {

namespace {

// Measured by a first call without a buffer, then filled by a second. The length is passed
// explicitly, so no terminating zero is counted, and empty text gives an empty string.
std::wstring wide(const std::string& text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::optional<std::string> current(const std::string& name) {
    const std::wstring key = wide(name);
    const DWORD size = ::GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    // The size counts the terminating zero: an unset variable gives 0, one set to nothing gives 1
    // and is kept as an empty string.
    if (size == 0) return std::nullopt;
    std::vector<wchar_t> value(size);
    // Now without the terminating zero: for "abc" the size was 4 and the length is 3.
    const DWORD length = ::GetEnvironmentVariableW(key.c_str(), value.data(), size);
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(length), out.data(), bytes, nullptr, nullptr);
    return out;
}

} // namespace

void EmulatorInheritance::setVariables() {
    before_.clear();
    for (const auto& [name, value] : variables_) {
        before_.emplace_back(name, current(name));
        ::SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
    }
}

// A variable that was unset before is passed as null, which removes it again.
void EmulatorInheritance::restoreVariables() {
    // Backwards, so that a name set twice ends on the value recorded first.
    for (auto it = before_.rbegin(); it != before_.rend(); ++it)
        ::SetEnvironmentVariableW(wide(it->first).c_str(), it->second ? wide(*it->second).c_str() : nullptr);
    before_.clear();
}

} // namespace platform
