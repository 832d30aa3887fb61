// The DOS file, directory and program services on the host's file system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class OpenMode { input, output, randomAccess, binary };

struct DosConfig {
    // The directory the launcher was started in: drive C:\ unless the drive map names c:.
    std::filesystem::path startDirectory;
    // The folder of drive links (a:, c:, d: ...). Empty: taken from XDG_CONFIG_HOME or HOME.
    std::filesystem::path driveMapDirectory;
    // The launcher's own arguments, passed on to the game program.
    std::vector<std::string> arguments;
    // Called right before the game program replaces the launcher (restore the terminal, stop
    // sound), and when the host refused to run it after all (take the terminal back).
    std::function<void()> releaseHost;
    std::function<void()> reclaimHost;
    // Replaces the process image; ::execv unless a test puts its own in.
    std::function<int(const char* path, char* const argv[])> exec;
};

// Every operation completes or raises one failure number (platform/failure.h).
// All names are DOS names in code page 437.
class Dos {
public:
    explicit Dos(DosConfig config);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    void openFile(std::string_view name, OpenMode mode, int channel);
    void closeFile(int channel);
    void closeAllFiles();
    bool isOpen(int channel) const;
    // The mode a channel was opened in; nullopt when it is not open (or out of 1-255).
    std::optional<OpenMode> channelMode(int channel) const;

    void writeBytes(int channel, std::string_view bytes);
    // The next byte, or nullopt at the end of the data (end of file or a byte 26).
    std::optional<unsigned char> readByte(int channel);
    // The byte last read is delivered again by the next readByte.
    void putBackByte(int channel);

    std::int32_t fileLength(int channel);
    // Exactly `count` bytes; what the file lacks reads as zero bytes.
    std::string readBytes(int channel, std::size_t count);

    void deleteFiles(std::string_view name);
    void changeDirectory(std::string_view path);
    void runCommand(std::string_view commandLine);
    // The hand-off: the game program takes the launcher's place and this never returns.
    [[noreturn]] void runProgram(std::string_view name);

    // The current drive and directory in DOS form, such as C:\GAMES.
    std::string currentDirectory() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
