// The notices: no game here, another user's game link, the emulator's window and its log.
#include "launcher/notices.h"

#include "platform/host/process.h"

#include <gtest/gtest.h>

namespace {

using platform::EmulatorInstallation;
using platform::EmulatorKind;
using platform::host::HostCondition;
using platform::host::HostError;

// Each row pairs an emulator, a log path and an optional log error with the full sentence
// expected. An empty log path leaves out the part about messages, and a native installation gets
// no name in brackets, where Flatpak and Snap do.
TEST(EmulatorLine, NamesTheEmulatorItsInstallationAndTheLog) {
    // For a Flatpak the program path is the flatpak command itself and the fourth field holds the
    // application's id. Neither appears in the expected line.
    const platform::Emulator staging{EmulatorKind::staging, EmulatorInstallation::flatpak, "/usr/bin/flatpak",
                                     "io.github.dosbox-staging"};
    const char* log = "/home/p/.local/state/varnok/dosbox.log";
    struct Case {
        platform::Emulator emulator;
        const char* log;
        std::optional<HostError> logError;
        const char* line;
    };
    const Case cases[] = {
        {staging, log, std::nullopt,
         "varnok: the game runs in DOSBox Staging's window (Flatpak); its messages go to "
         "/home/p/.local/state/varnok/dosbox.log."},
        {{EmulatorKind::dosboxX, EmulatorInstallation::snap, "/snap/bin/dosbox-x", {}},
         "",
         std::nullopt,
         "varnok: the game runs in DOSBox-X's window (Snap)."},
        {{EmulatorKind::dosbox, EmulatorInstallation::native, "/usr/bin/dosbox", {}},
         "",
         std::nullopt,
         "varnok: the game runs in DOSBox's window."},
        // The log refused: a link or a special file at its place, or the host's own reason.
        {staging, log, HostError(platform::host::logIsLink),
         "varnok: the game runs in DOSBox Staging's window (Flatpak); its messages are not kept, as a link or a "
         "special file (a FIFO, a device) stands at /home/p/.local/state/varnok/dosbox.log or its folder, which "
         "Varnok never writes through. Remove it to have the log again."},
        {staging, log, HostError(platform::host::logIsSpecial),
         "varnok: the game runs in DOSBox Staging's window (Flatpak); its messages are not kept, as a link or a "
         "special file (a FIFO, a device) stands at /home/p/.local/state/varnok/dosbox.log or its folder, which "
         "Varnok never writes through. Remove it to have the log again."},
        {staging, log, HostError(HostCondition::accessDenied),
         "varnok: the game runs in DOSBox Staging's window (Flatpak); its messages are not kept, as "
         "/home/p/.local/state/varnok/dosbox.log cannot be written (Permission denied)."},
    };
    for (const Case& c : cases) EXPECT_EQ(launcher::emulatorLine(c.emulator, c.log, c.logError), c.line);
}

TEST(NoGameDirectoryLine, TheLinkHintCreatesTheFolderFirst) {
    // Only the end of the line is compared, so the wording before the hint may change. The folder
    // for mkdir is the link's parent: /home/p/.config/varnok for /home/p/.config/varnok/game.
    // Without it ln -s would fail on a fresh account.
    const std::string line = launcher::noGameDirectoryLine("/home/p", "/home/p/.config/varnok/game");
    EXPECT_TRUE(line.ends_with("link it once: mkdir -p /home/p/.config/varnok && ln -s GAME-DIRECTORY "
                               "/home/p/.config/varnok/game"))
        << line;
}

TEST(NoGameDirectoryLine, TextsFromOutsideReachTheTerminalOnlyEscaped) {
    // ESC ]2; up to BEL is the terminal sequence that sets a window title, here inside a directory
    // name. The checks ask that neither raw control byte is left, and do not fix how the escape is
    // spelled.
    const std::string noGame = launcher::noGameDirectoryLine("/home/\x1b]2;x\x07", "/home/p/.config/varnok/game");
    EXPECT_EQ(noGame.find('\x1b'), std::string::npos) << noGame;
    EXPECT_EQ(noGame.find('\x07'), std::string::npos) << noGame;
}

} // namespace
