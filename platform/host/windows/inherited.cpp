// Folders and files for the next program on Windows: each held open (so that it is neither
// removed nor replaced while the launcher hands over) and named by the path the system gives the
// open handle; the next program is a child that opens that path. A file that holds nothing is an
// empty file of the player's temporary folder.
#include "platform/host/inherited.h"

#include "platform/host/windows/error_table.h"
#include "platform/host/windows/file_facts.h"
#include "platform/host/windows/native.h"
#include "platform/host/windows/wide_text.h"

#include <string>

namespace platform::host {

namespace {

// The path of the open handle, without the "\\?\" the system puts before a drive letter.
std::string finalPath(HANDLE handle) {
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    if (length >= name.size()) {
        name.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), 0);
    }
    name.resize(length);
    if (name.rfind(L"\\\\?\\", 0) == 0 && name.size() > 5 && name[5] == L':') name.erase(0, 4);
    return utf8Text(name);
}

HostResult<Inherited> inherited(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    Inherited kept{Native::adopt(handle), finalPath(handle)};
    if (kept.name.empty()) return lastError();
    return kept;
}

} // namespace

HostResult<Inherited> openFolderToInherit(const std::filesystem::path& folder) {
    return inherited(::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

HostResult<Inherited> openFileToInherit(const std::filesystem::path& file) {
    return inherited(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

HostResult<Inherited> openEmptyToInherit() {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"vnk", 0, name) == 0)
        return lastError();
    // Left in the temporary folder: a file the emulator opens after the launcher cannot be one
    // that goes with the launcher's handle.
    return inherited(
        ::CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr));
}

// A child reaches what was opened by its name: nothing to keep open for it.
void keepAcrossReplacement(const Inherited&, bool) {}

} // namespace platform::host
