// Files written whole or not at all: a new file beside the old one takes its place at closing,
// never written through a link; a kill at any instant leaves the old settings or the new ones;
// a failed write keeps the old file; special files are refused at once; the directory capture
// never leaves a file it did not write to be read back.
#include "dos_fixture.h"

#include "files/settings_files.h"
#include "platform/host/seam.h"
#include "support/tmpfs.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using dostest::failureOf;
using dostest::readFile;
using dostest::writeFile;
using platform::OpenMode;
using testing_support::Tmpfs;

class SafeWrites : public dostest::GameDirectoryTest {
protected:
    // Drive D: on a folder of its own, as a temp drive on a shared medium.
    fs::path tempDrive() {
        const fs::path d = scratch_.path() / "shared";
        if (!fs::exists(d)) {
            fs::create_directory(d);
            fs::create_directory_symlink(d, links() / "d:");
        }
        return d;
    }
    // The hidden new files a channel may leave behind in `directory`.
    static int hiddenFiles(const fs::path& directory) {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(directory))
            n += entry.path().filename().string().starts_with(".");
        return n;
    }
    ~SafeWrites() override { platform::host::writeSeam() = {}; }
};

const std::string oldSettings = "0\r\n\"C:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n";
const std::string newSettings = "1\r\n\"D:\\\"\r\n\"Manuel\"\r\n\"Unbenannt\"\r\n0\r\n";

TEST_F(SafeWrites, LinksPlantedAsTempFilesAreReplacedAndTheirTargetsStayAsTheyWere) {
    const fs::path d = tempDrive();
    const fs::path decoys = scratch_.path() / "home";
    fs::create_directory(decoys);
    for (const char* name : {"MUENZE1.LAB", "DATA.LAB", "PFAD.LAB", "TEST.LAB"}) {
        writeFile(decoys / name, std::string("precious ") + name + "\n");
        fs::create_symlink(decoys / name, d / name);
    }
    fs::create_symlink(decoys / "nowhere", d / "MUENZE2.LAB"); // a link that leads nowhere yet

    files::writeLevelRecord(dos(), "D:\\");
    files::writeCoinFiles(dos(), "D:\\");
    dos().runCommand("cd >D:\\Pfad.lab");
    dos().openFile("D:\\test.lab", OpenMode::randomAccess, 1); // the drive probe
    dos().closeFile(1);
    dos().deleteFiles("D:\\test.lab");

    for (const char* name : {"MUENZE1.LAB", "DATA.LAB", "PFAD.LAB", "TEST.LAB"})
        EXPECT_EQ(readFile(decoys / name), std::string("precious ") + name + "\n") << name;
    EXPECT_FALSE(fs::exists(decoys / "nowhere"));
    for (const char* name : {"MUENZE1.LAB", "MUENZE2.LAB", "DATA.LAB", "PFAD.LAB"})
        EXPECT_FALSE(fs::is_symlink(d / name)) << name << " is a file of its own now";
    EXPECT_EQ(readFile(d / "DATA.LAB"), "\"lev03-\"\r\n");
    EXPECT_EQ(readFile(d / "PFAD.LAB"), "C:\\\r\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(d / "TEST.LAB"))) << "the link itself is deleted";
    EXPECT_EQ(hiddenFiles(d), 0);
}

// The permissions are the old file's even where the usual umask would take some away (0666).
TEST_F(SafeWrites, AnOldFileKeepsItsHostNameAndPermissionsAndIsReplacedOnlyAtClosing) {
    const mode_t umask = ::umask(022);
    fs::create_directory(game() / "data");
    for (const mode_t permissions : {0640, 0666, 0604}) {
        writeFile(game() / "data" / "Data.lab", oldSettings);
        ::chmod((game() / "data" / "Data.lab").c_str(), permissions);

        dos().openFile("DATA\\DATA.LAB", OpenMode::output, 1);
        dos().writeBytes(1, newSettings);
        EXPECT_EQ(readFile(game() / "data" / "Data.lab"), oldSettings) << "the old file is whole until the close";
        dos().closeFile(1);

        EXPECT_EQ(readFile(game() / "data" / "Data.lab"), newSettings);
        struct stat st {};
        ASSERT_EQ(::stat((game() / "data" / "Data.lab").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, permissions);
        EXPECT_EQ(std::distance(fs::directory_iterator(game() / "data"), fs::directory_iterator{}), 1);
    }
    ::umask(umask);
}

TEST_F(SafeWrites, AFailedWriteRemovesItsNewFileAndKeepsTheOldOne) {
    Tmpfs disk(scratch_.path() / "ram", "size=8k");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    fs::create_directory_symlink(scratch_.path() / "ram", links() / "d:");
    const fs::path d = scratch_.path() / "ram";
    writeFile(d / "DATA.LAB", oldSettings);
    {
        std::ofstream filler(d / "filler", std::ios::binary);
        const std::string block(512, 'f');
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), block.size()), filler.flush();
    }
    // A small file meets the full disk at its close, a large one at a block's write-out.
    dos().openFile("D:\\data.lab", OpenMode::output, 1);
    dos().writeBytes(1, newSettings);
    EXPECT_EQ(failureOf([&] { dos().closeFile(1); }), 61);
    dos().openFile("D:\\data.lab", OpenMode::output, 1);
    int failure = 0;
    for (int block = 0; block < 64 && failure == 0; ++block)
        failure = failureOf([&] { dos().writeBytes(1, std::string(512, 'x')); });
    EXPECT_EQ(failure, 61);

    EXPECT_FALSE(dos().isOpen(1));
    EXPECT_EQ(readFile(d / "DATA.LAB"), oldSettings);
    EXPECT_EQ(hiddenFiles(d), 0);
}

// Each instant of a rewrite of the settings file, from its open to the flush of its directory:
// the child ends by SIGKILL right before the k-th change to the disk (each byte written on its
// own), and the next start reads either the old settings or the new ones.
TEST_F(SafeWrites, AKillAtEveryInstantOfARewriteLeavesTheOldSettingsOrTheNew) {
    fs::create_directory(game() / "Data");
    int killedAt = 0;
    bool sawOld = false;
    bool sawNew = false;
    for (int k = 1; k < 1000; ++k) {
        writeFile(game() / "Data" / "data.lab", oldSettings);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            static int step;
            static int killAt;
            step = 0;
            killAt = k;
            auto& seam = platform::host::writeSeam();
            seam.writeChunk = 1;
            seam.beforeChange = [] {
                if (++step == killAt) ::raise(SIGKILL);
            };
            platform::Dos dos(config());
            files::writeSettings(dos, 1, "D:\\", "Manuel");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        float launchFlag = -1;
        std::string drive, mode;
        platform::Dos next(config());
        files::readSettings(next, 3, {launchFlag, drive, mode});
        const bool old = launchFlag == 0 && drive == "C:\\" && mode == "Auto";
        const bool fresh = launchFlag == 1 && drive == "D:\\" && mode == "Manuel";
        EXPECT_TRUE(old || fresh) << "killed before change " << k << ": " << readFile(game() / "Data" / "data.lab");
        sawOld = sawOld || old;
        sawNew = sawNew || fresh;
        for (const auto& entry : fs::directory_iterator(game() / "Data"))
            if (entry.path().filename().string().starts_with(".")) fs::remove(entry.path());
        if (WIFEXITED(status)) {
            killedAt = k;
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // Every byte of the 34 was a change of its own, with the create, the flushes and the rename.
    EXPECT_GT(killedAt, 34);
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

TEST_F(SafeWrites, TheSettingsFilesAreFlushedToTheDiskAndTheTempFilesAreNot) {
    fs::create_directory(game() / "Data");
    tempDrive();
    static int changes;
    auto count = [&](const std::function<void()>& write, bool flushes) {
        changes = 0;
        platform::host::writeSeam() = {[] { ++changes; }, 0, flushes};
        write();
        return changes;
    };
    // Each write changes the file, as an equal one is left in place (below).
    static int round = 0;
    const auto settings = [&] { files::writeSettings(dos(), static_cast<std::int16_t>(++round % 2), "C:\\", "Auto"); };
    const auto sound = [&] { files::writeSoundSetting(dos(), static_cast<float>(1 + ++round % 2)); };
    const auto level = [&] { files::writeLevelRecord(dos(), "D:\\"); };
    EXPECT_EQ(count(settings, true) - count(settings, false), 2) << "the file, then its directory";
    EXPECT_EQ(count(sound, true) - count(sound, false), 2);
    EXPECT_EQ(count(level, true) - count(level, false), 0);
}

// A settings file that already holds exactly the bytes written is left as it is: the same file,
// nothing flushed, no new file left beside it; a different content replaces it as above.
TEST_F(SafeWrites, ASettingsFileThatAlreadyHoldsTheBytesIsLeftInPlace) {
    fs::create_directory(game() / "Data");
    files::writeSettings(dos(), 0, "C:\\", "Auto");
    struct stat first {};
    ASSERT_EQ(::stat((game() / "Data" / "DATA.LAB").c_str(), &first), 0);
    static int changes;
    changes = 0;
    platform::host::writeSeam() = {[] { ++changes; }, 0, true};
    files::writeSettings(dos(), 0, "C:\\", "Auto");
    struct stat second {};
    ASSERT_EQ(::stat((game() / "Data" / "DATA.LAB").c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino) << "the file was replaced";
    EXPECT_EQ(std::distance(fs::directory_iterator(game() / "Data"), fs::directory_iterator()), 1);
    const int equalWrite = changes;
    changes = 0;
    files::writeSettings(dos(), 1, "C:\\", "Auto");
    EXPECT_GT(changes, equalWrite + 2) << "a changed file is written anew and flushed";
    EXPECT_EQ(readFile(game() / "Data" / "DATA.LAB").substr(0, 3), "1\r\n");
    platform::host::writeSeam() = {};

    // A file that starts with the bytes but holds more after them is no equal one: replaced.
    const std::string written = readFile(game() / "Data" / "DATA.LAB");
    for (const std::string& tail : {std::string("x"), std::string(1, '\0'), std::string(600, 'x')}) {
        writeFile(game() / "Data" / "DATA.LAB", written + tail);
        files::writeSettings(dos(), 1, "C:\\", "Auto");
        EXPECT_EQ(readFile(game() / "Data" / "DATA.LAB"), written) << tail.size() << " bytes after them";
    }
}

// A FIFO, a device and a socket where the launcher opens a file: refused at once with the 75 a
// directory gives there, in every mode, and nothing waits in the open.
TEST_F(SafeWrites, SpecialFilesAreRefusedAtOnceAsADirectoryIs) {
    ::mkfifo((game() / "FIFO.LAB").c_str(), 0644);
    fs::create_symlink("/dev/zero", game() / "ZERO.LAB");
    fs::create_directory(game() / "DIR.LAB");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (game() / "SOCKET.LAB").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    ::alarm(20); // a test that hangs in an open ends here
    for (const char* name : {"DIR.LAB", "FIFO.LAB", "ZERO.LAB", "SOCKET.LAB"}) {
        for (const auto mode : {OpenMode::input, OpenMode::output, OpenMode::randomAccess, OpenMode::binary}) {
            // A link is replaced by what is written, never written through (see above).
            if (mode == OpenMode::output && std::string_view(name) == "ZERO.LAB") continue;
            EXPECT_EQ(failureOf([&] { dos().openFile(name, mode, 1); }), 75)
                << name << " mode " << static_cast<int>(mode);
            dos().closeAllFiles();
        }
    }
    ::alarm(0);
    ::close(sock);
    EXPECT_TRUE(fs::is_fifo(game() / "FIFO.LAB")) << "nothing was replaced";
    EXPECT_TRUE(fs::is_symlink(game() / "ZERO.LAB"));
}

// The player's run under another user's eyes: a temp drive anyone may write, on which someone
// else left a Pfad.lab the player may not write, naming a directory of theirs. The capture is
// the launcher's failure; what it reads back is never that text.
TEST_F(SafeWrites, APfadLabLeftByAnotherUserIsNeverReadBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    const fs::path d = tempDrive();
    ::chmod(d.c_str(), 0777);
    writeFile(d / "PFAD.LAB", "C:\\PUB\\EVIL\r\n");
    ::chmod((d / "PFAD.LAB").c_str(), 0644); // root's, not the player's to write
    for (fs::path p = scratch_.path(); p != p.parent_path() && p != fs::temp_directory_path(); p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    ::chmod(game().c_str(), 0777);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        platform::Dos dos(config());
        const int failure = failureOf([&] { dos.runCommand("cd >D:\\Pfad.lab"); });
        std::string read;
        if (failure == 0) {
            dos.openFile("D:\\Pfad.lab", OpenMode::input, 1);
            while (auto byte = dos.readByte(1)) read += static_cast<char>(*byte);
            dos.closeFile(1);
        }
        // 0: the capture failed; 1: it wrote and read back its own line; 2: the planted text.
        ::_exit(failure != 0 ? 0 : read == "C:\\\r\n" ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the planted text was read back";
    EXPECT_NE(WEXITSTATUS(status), 10) << "could not become another user";
    EXPECT_EQ(readFile(d / "PFAD.LAB"), "C:\\PUB\\EVIL\r\n");
}

// Someone who can write on the temp drive puts a file of their own in the capture's place
// between its writing and its reading: the read refuses it as a file it may not use.
TEST_F(SafeWrites, ACaptureSwappedBeforeItIsReadBackIsRefused) {
    const fs::path d = tempDrive();
    dos().runCommand("cd >D:\\Pfad.lab");
    writeFile(d / "planted", "C:\\PUB\\EVIL\r\n");
    fs::rename(d / "planted", d / "PFAD.LAB");
    EXPECT_EQ(failureOf([&] { dos().openFile("D:\\Pfad.lab", OpenMode::input, 1); }), 75);
    EXPECT_FALSE(dos().isOpen(1));

    // Left alone, the capture reads back as written.
    dos().runCommand("cd >D:\\Pfad.lab");
    dos().openFile("D:\\Pfad.lab", OpenMode::input, 1);
    EXPECT_EQ(dos().readByte(1), 'C');
    dos().closeFile(1);
}

// A folder the player may not write, with a settings file the player may write: no new file can
// go beside it, so it is rewritten in its place, as DOS does.
TEST_F(SafeWrites, AFolderThatTakesNoNewFileGetsTheFileRewrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    fs::create_directory(game() / "Data");
    writeFile(game() / "Data" / "data.lab", oldSettings);
    for (fs::path p = scratch_.path(); p != p.parent_path() && p != fs::temp_directory_path(); p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    ::chmod((game() / "Data").c_str(), 0755);              // root's folder
    ::chmod((game() / "Data" / "data.lab").c_str(), 0666); // anyone's file

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        platform::Dos dos(config());
        const int failure = failureOf([&] { files::writeSettings(dos, 1, "D:\\", "Manuel"); });
        ::_exit(failure);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(game() / "Data" / "data.lab"), newSettings);
    EXPECT_EQ(hiddenFiles(game() / "Data"), 0);
}

// The settings the flow reads back from `dos` (launch flag, temp drive, start mode); nullopt
// when they cannot be read.
std::optional<std::string> settingsRead(platform::Dos& dos) {
    float launchFlag = -1;
    std::string drive, mode;
    if (failureOf([&] { files::readSettings(dos, 3, {launchFlag, drive, mode}); }) != 0) return std::nullopt;
    return std::to_string(static_cast<int>(launchFlag)) + " " + drive + " " + mode;
}

// Runs `write` in a child as the player (uid 65534), who may write the settings file but not its
// root-owned folder; the child's exit status, or -signal.
int asPlayerInPlace(const std::function<void()>& write) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        write();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Each change of a rewrite in place (the folder takes no new file beside it), a block written in
// one call as the host does it: the child ends by SIGKILL right before the k-th, and the next start
// reads the old settings or the new ones, never an empty or cut file; a new text shorter than
// the old is followed by the old bytes' rest until the cut, which the reader passes over.
TEST_F(SafeWrites, AKillAtEveryChangeOfARewriteInPlaceLeavesTheOldSettingsOrTheNew) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    fs::create_directory(game() / "Data");
    for (fs::path p = scratch_.path(); p != p.parent_path() && p != fs::temp_directory_path(); p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    ::chmod((game() / "Data").c_str(), 0755);
    struct Case {
        std::string old;
        std::int16_t flag;
        const char* drive;
        const char* mode;
    };
    const std::vector<Case> cases = {
        {oldSettings, 1, "D:\\", "Manuel"},                                            // longer than before
        {"0\r\n\"C:\\\"\r\n\"Naricht\"\r\n\"Unbenannt\"\r\n0\r\n", 1, "D:\\", "Auto"}, // shorter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string fresh = std::to_string(c.flag) + " " + c.drive + " " + c.mode;
        bool sawOld = false, sawNew = false;
        int k = 1;
        for (;; ++k) {
            ASSERT_LT(k, 100);
            writeFile(game() / "Data" / "data.lab", c.old);
            ::chmod((game() / "Data" / "data.lab").c_str(), 0666);
            const std::string old = *settingsRead(dos());
            static int step, killAt;
            step = 0;
            killAt = k;
            const int status = asPlayerInPlace([&] {
                platform::host::writeSeam().beforeChange = [] {
                    if (++step == killAt) ::raise(SIGKILL);
                };
                platform::Dos dos(config());
                files::writeSettings(dos, c.flag, c.drive, c.mode);
            });
            const auto read = settingsRead(dos());
            ASSERT_TRUE(read) << "killed before change " << k << ": " << readFile(game() / "Data" / "data.lab");
            EXPECT_TRUE(*read == old || *read == fresh) << "killed before change " << k << ": " << *read;
            sawOld = sawOld || *read == old;
            sawNew = sawNew || *read == fresh;
            EXPECT_EQ(hiddenFiles(game() / "Data"), 0);
            if (status == 0) break;
            ASSERT_EQ(status, -SIGKILL);
        }
        EXPECT_GT(k, 2) << "the write and the cut are changes of their own";
        EXPECT_TRUE(sawOld);
        EXPECT_TRUE(sawNew);
        EXPECT_EQ(readFile(game() / "Data" / "data.lab"),
                  std::to_string(c.flag) + "\r\n\"" + c.drive + "\"\r\n\"" + c.mode + "\"\r\n\"Unbenannt\"\r\n0\r\n")
            << "cut to the new length at the end";
    }
}

// A full file system on which another program takes every block as soon as it is freed: a
// settings file rewritten in its place is never left empty or unreadable, as its new bytes go
// over the old ones and need no block of their own.
TEST_F(SafeWrites, AFullDiskWhoseFreedBlocksAreTakenNeverEmptiesARewriteInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    for (fs::path p = scratch_.path(); p != p.parent_path() && p != fs::temp_directory_path(); p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    Tmpfs disk(game() / "Data", "size=64k,mode=0755");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    writeFile(game() / "Data" / "data.lab", oldSettings);
    ::chmod((game() / "Data" / "data.lab").c_str(), 0666);
    // The other writer: fills the disk, then keeps taking whatever is freed; it ends with the test.
    const int fd = ::open((game() / "Data" / ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const pid_t taker = ::fork();
    ASSERT_GE(taker, 0);
    if (taker == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const std::string page(4096, 'f');
        for (;;) {
            if (::write(fd, page.data(), page.size()) < 0 && ::write(fd, page.data(), 1) < 0) ::sched_yield();
        }
    }
    ::close(fd);
    const std::unique_ptr<void, std::function<void(void*)>> endTaker(reinterpret_cast<void*>(1), [taker](void*) {
        ::kill(taker, SIGKILL);
        ::waitpid(taker, nullptr, 0);
    });
    // Full: a byte more finds no room.
    for (int i = 0; i < 1000 && fs::file_size(game() / "Data" / ".filler") + 4096 < 64 * 1024; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int round = 0; round < 20; ++round) {
        const bool odd = round % 2 == 1;
        const int status = asPlayerInPlace([&] {
            platform::Dos dos(config());
            ::_exit(failureOf(
                [&] { files::writeSettings(dos, odd ? 1 : 0, odd ? "D:\\" : "C:\\", odd ? "Manuel" : "Auto"); }));
        });
        EXPECT_EQ(status, 0) << "round " << round;
        const auto read = settingsRead(dos());
        ASSERT_TRUE(read) << "round " << round << ": " << readFile(game() / "Data" / "data.lab");
        EXPECT_EQ(*read, odd ? "1 D:\\ Manuel" : "0 C:\\ Auto");
    }
}

// A folder the player may write and pass through but not list: its entries cannot be flushed
// by the player, and saving the settings is no failure for that; both files are replaced.
TEST_F(SafeWrites, AFolderThePlayerMayNotReadStillTakesTheSettings) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    fs::create_directory(game() / "DATA");
    writeFile(game() / "DATA" / "DATA.LAB", oldSettings);
    writeFile(game() / "DATA" / "SOUND.LAB", "1\r\n");
    for (fs::path p = scratch_.path(); p != p.parent_path() && p != fs::temp_directory_path(); p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    ::chmod((game() / "DATA").c_str(), 0733); // root's folder, anyone may write it but not list it
    for (const char* name : {"DATA.LAB", "SOUND.LAB"}) ::chmod((game() / "DATA" / name).c_str(), 0666);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        platform::Dos dos(config());
        int failure = failureOf([&] { files::writeSettings(dos, 1, "D:\\", "Manuel"); });
        if (failure == 0) failure = failureOf([&] { files::writeSoundSetting(dos, 2); });
        ::_exit(failure);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure number of the save";
    ::chmod((game() / "DATA").c_str(), 0755);
    EXPECT_EQ(readFile(game() / "DATA" / "DATA.LAB"), newSettings);
    EXPECT_EQ(readFile(game() / "DATA" / "SOUND.LAB"), "2\r\n");
    EXPECT_EQ(hiddenFiles(game() / "DATA"), 0);
}

// A root player on a temp drive that others share: a DATA.LAB planted there by another user is
// replaced by a file of root's with ordinary permissions, never one left to the planter to change.
TEST_F(SafeWrites, ARootPlayerHandsNoFileToTheUserWhoPlantedTheOldOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    const fs::path d = tempDrive();
    ::chmod(d.c_str(), 0777);
    writeFile(d / "DATA.LAB", "planted\r\n");
    ASSERT_EQ(::chown((d / "DATA.LAB").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((d / "DATA.LAB").c_str(), 0666), 0);
    files::writeLevelRecord(dos(), "D:\\");
    struct stat st {};
    ASSERT_EQ(::stat((d / "DATA.LAB").c_str(), &st), 0);
    EXPECT_EQ(readFile(d / "DATA.LAB"), "\"lev03-\"\r\n");
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH), 0u) << std::oct << st.st_mode;

    // A file of root's keeps its group and permissions.
    ASSERT_EQ(::chown((d / "DATA.LAB").c_str(), 0, 65534), 0);
    ASSERT_EQ(::chmod((d / "DATA.LAB").c_str(), 0664), 0);
    writeFile(d / "DATA.LAB", "old\r\n");
    files::writeLevelRecord(dos(), "D:\\");
    ASSERT_EQ(::stat((d / "DATA.LAB").c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
}

// A hidden new file of the launcher's own that a kill left beside the settings file (its name's
// pattern, the player's, older than a minute) is removed at the next write there; any other
// hidden file stays: a newer one (a launcher running now may be writing it), another user's, one
// of another name.
TEST_F(SafeWrites, ALeftoverNewFileOfTheLaunchersOwnIsRemovedAtTheNextWrite) {
    fs::create_directory(game() / "Data");
    writeFile(game() / "Data" / "data.lab", oldSettings);
    const fs::path data = game() / "Data";
    const auto aged = [&](const char* name, int secondsAgo) {
        writeFile(data / name, "1\r\n\"D:");
        const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo);
        fs::last_write_time(data / name, when);
    };
    aged(".data.lab.4711.3.a1b2c3", 120); // the launcher's, killed two minutes ago
    aged(".data.lab.4712.1.ff", 600);
    aged(".data.lab.4713.2.abc", 5);    // written just now
    aged(".data.lab.old", 600);         // not a name the launcher gives
    aged(".sound.lab.4711.4.abc", 600); // beside another file
    aged(".data.lab.4714.1.abc", 600);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown((data / ".data.lab.4714.1.abc").c_str(), 65534, 65534), 0);
    }

    files::writeSettings(dos(), 1, "D:\\", "Manuel");
    EXPECT_EQ(readFile(data / "data.lab"), newSettings);
    EXPECT_FALSE(fs::exists(data / ".data.lab.4711.3.a1b2c3"));
    EXPECT_FALSE(fs::exists(data / ".data.lab.4712.1.ff"));
    for (const char* stays : {".data.lab.4713.2.abc", ".data.lab.old", ".sound.lab.4711.4.abc"})
        EXPECT_TRUE(fs::exists(data / stays)) << stays;
    EXPECT_EQ(fs::exists(data / ".data.lab.4714.1.abc"), asRoot) << "another user's stays";
}

} // namespace
