// The command line a child gets: whatever the arguments hold, the system's own parser gives
// each back as it was.
#include "platform/host/windows/command_line.h"

#include "platform/host/windows/wide_text.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <windows.h>

namespace {

// The parts lie in one block that LocalFree releases, so each is copied out as UTF-8 first.
std::vector<std::string> parsedBack(const std::wstring& line) {
    int count = 0;
    wchar_t** parts = ::CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(platform::host::utf8Text(parts[i]));
    ::LocalFree(parts);
    return arguments;
}

TEST(WindowsCommandLine, EveryArgumentComesBackAsItWas) {
    // The hard cases are an empty argument, which vanishes unless quoted, and backslashes before a
    // quote: one that ends a quoted argument would otherwise escape the closing quote.
    const std::vector<std::vector<std::string>> cases = {
        {"C:\\DOSBox\\dosbox.exe", "-c", "MOUNT C \"D:\\Spiele\\Varnok\""},
        {"prog.exe", "", "two words", "tab\there"},
        {"prog.exe", "ends with a backslash\\", "\\\\server\\share\\", "a\\\\\"b"},
        {"prog.exe", "\"quoted\"", "x\"y", "M\xc3\xbcnze"},
    };
    for (const auto& arguments : cases) {
        const std::wstring line = platform::host::windowsCommandLine(arguments);
        EXPECT_EQ(parsedBack(line), arguments) << platform::host::utf8Text(line);
    }
    // Pins that plain arguments stay unquoted, which the way there and back cannot show.
    EXPECT_EQ(platform::host::windowsCommandLine({"a.exe", "plain"}), L"a.exe plain");
}

} // namespace
