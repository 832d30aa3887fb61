// The hand-off: the checks before it, the host's refusals, and the real replacement of a
// process by the stand-in game program, which reports its process id and arguments.
#include "dos_fixture.h"
#include "platform/dos/hand_off.h"
#include "platform/host/host_error.h"
#include "platform/host/posix/native.h"
#include "platform/host/process.h"
#include "support/listening_socket.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using dostest::failureOf;
using dostest::readFile;
using dostest::writeFile;
using platform::OpenMode;

const fs::path gameProgram = fs::path(VARNOK_BUILD_DIR) / "menue";

// A file that no host runs: a header of no executable format the host knows (and no DOS
// program, which the emulator would run).
std::string foreignProgram() { return std::string(64, '\x01'); }

// A DOS program's file: "MZ" and the rest of a header.
std::string dosProgram() { return "MZ" + std::string(62, '\x01'); }

class RunProgram : public dostest::GameDirectoryTest {
protected:
    platform::DosConfig recordingConfig() {
        auto c = config();
        c.arguments = {"--eins", "zwei drei"};
        c.releaseHost = [this] { events_.push_back("release"); };
        c.reclaimHost = [this] { events_.push_back("reclaim"); };
        c.emulator.display.x11 = display().string();
        return c;
    }
    void useRecordingConfig() { dos_ = std::make_unique<platform::Dos>(recordingConfig()); }
    fs::path display() const { return scratch_.path() / "X0"; }
    std::vector<std::string> events_;
    // The display the emulator's window would open on.
    testing_support::ListeningSocket server_ = testing_support::ListeningSocket::atPath(display());
};

// The folder a "MOUNT X "/proc/self/fd/N"" command names, and whether that descriptor is left
// open across the exec.
struct Mounted {
    fs::path folder;
    bool inherited = false;
};
Mounted mountedBy(const std::string& command) {
    const auto quote = command.find('"');
    const std::string name = command.substr(quote + 1, command.size() - quote - 2);
    const int fd = std::stoi(name.substr(std::string("/proc/self/fd/").size()));
    return {fs::canonical(name), (::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0};
}

// The host cause a failing operation carries; nullopt for a failure without one or no failure.
template <typename Operation>
std::optional<platform::HostCause> causeOf(Operation&& operation) {
    try {
        operation();
    } catch (const platform::Failure& failure) {
        return failure.cause;
    }
    return std::nullopt;
}

TEST(DosProgram, IsMarkedByMzOrZmAtTheStart) {
    EXPECT_TRUE(platform::isDosProgram("MZ\x90\x00"));
    EXPECT_TRUE(platform::isDosProgram("ZM"));
    EXPECT_FALSE(platform::isDosProgram("\x7F"
                                        "ELF"));
    EXPECT_FALSE(platform::isDosProgram("mz"));
    EXPECT_FALSE(platform::isDosProgram("#!/bin/sh"));
    EXPECT_FALSE(platform::isDosProgram("M"));
}

TEST_F(RunProgram, AMissingOrShortProgramIs53AndNothingIsGivenUp) {
    useRecordingConfig();
    dos().openFile("Data.lab", OpenMode::output, 1);
    EXPECT_EQ(failureOf([&] { dos().runProgram("menue.exe"); }), 53);
    writeFile(game() / "menue.exe", std::string(27, 'M'));
    EXPECT_EQ(failureOf([&] { dos().runProgram("menue.exe"); }), 53);
    fs::create_directory(game() / "dir.exe");
    EXPECT_EQ(failureOf([&] { dos().runProgram("dir"); }), 53);
    EXPECT_EQ(failureOf([&] { dos().runProgram("menue*.exe"); }), 64);
    EXPECT_EQ(failureOf([&] { dos().runProgram("F:\\menue.exe"); }), 53);
    EXPECT_TRUE(dos().isOpen(1));
    EXPECT_TRUE(events_.empty());
}

TEST_F(RunProgram, TheProgramGetsExeAddedAndTheLaunchersArgumentsAfterTheChannelsClosed) {
    auto c = recordingConfig();
    std::string path;
    std::vector<std::string> argv;
    c.exec = [&](const platform::host::ProcessProgram& p, char* const a[]) {
        events_.push_back("exec");
        path = p.path.string();
        for (int i = 0; a[i] != nullptr; ++i) argv.emplace_back(a[i]);
        EXPECT_EQ(readFile(game() / "DATA.LAB"), "1\r\n"); // written out before the hand-off
        return platform::host::HostError(platform::host::HostCondition::notExecutable);
    };
    dos_ = std::make_unique<platform::Dos>(c);
    fs::create_directory(game() / "games");
    writeFile(game() / "games" / "Menue.exe", foreignProgram());
    dos().openFile("Data.lab", OpenMode::output, 1);
    dos().writeBytes(1, "1\r\n");
    dos().changeDirectory("GAMES");
    EXPECT_EQ(failureOf([&] { dos().runProgram("menue"); }), 53);
    EXPECT_EQ(path, (game() / "games" / "Menue.exe").string());
    EXPECT_EQ(argv, (std::vector<std::string>{path, "--eins", "zwei drei"}));
    EXPECT_EQ(events_, (std::vector<std::string>{"release", "exec", "reclaim"}));
    EXPECT_FALSE(dos().isOpen(1));
}

// A DOS program goes to the emulator, which gets the drives, the place and the arguments; the
// program file itself need not be executable on the host. The drives' folders reach it as the
// descriptors it inherits, SDL is held to the display that answered, and both are taken back
// when the host refuses the exec.
TEST_F(RunProgram, ADosProgramIsHandedToTheEmulatorWithTheLaunchersDrivesAndPlace) {
    auto c = recordingConfig();
    std::string path;
    std::vector<std::string> argv;
    std::vector<Mounted> mounts;
    std::string videoDriver;
    fs::path currentDirectory;
    c.emulator.findProgram = [](std::string_view name) {
        return name == "dosbox" ? fs::path("/opt/emu/bin/dosbox") : fs::path{};
    };
    c.exec = [&](const platform::host::ProcessProgram& p, char* const a[]) {
        events_.push_back("exec");
        path = p.path.string();
        EXPECT_TRUE(p.file == nullptr || !p.file->isOpen()) << "the emulator is run by its name";
        for (int i = 0; a[i] != nullptr; ++i) argv.emplace_back(a[i]);
        for (const auto& argument : argv)
            if (argument.starts_with("MOUNT ")) mounts.push_back(mountedBy(argument));
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        videoDriver = driver ? driver : "";
        currentDirectory = fs::current_path();
        return platform::host::HostError(platform::host::HostCondition::notFound);
    };
    dos_ = std::make_unique<platform::Dos>(c);
    const fs::path ram = scratch_.path() / "ram";
    fs::create_directory(ram);
    fs::create_directory_symlink(ram, links() / "d:");
    fs::create_directory_symlink(scratch_.path() / "gone", links() / "e:"); // no medium: left out
    fs::create_directory(game() / "Games");
    writeFile(game() / "Games" / "menue.exe", dosProgram());
    fs::permissions(game() / "Games" / "menue.exe", fs::perms::owner_read | fs::perms::owner_write);
    dos().openFile("Data.lab", OpenMode::output, 1);
    dos().changeDirectory("games");
    ::unsetenv("SDL_VIDEODRIVER");

    EXPECT_EQ(failureOf([&] { dos().runProgram("menue"); }), 53); // the emulator is not there
    EXPECT_EQ(path, "/opt/emu/bin/dosbox");
    ASSERT_EQ(argv.size(), 16u);
    EXPECT_EQ(argv[0], "/opt/emu/bin/dosbox");
    EXPECT_EQ(argv[1], "-conf") << "no dosbox.conf of the working directory read in place of the player's";
    EXPECT_EQ((std::vector<std::string>{argv[3], argv[4], argv[6], argv[8], argv[9], argv[10], argv[11], argv[12],
                                        argv[13], argv[14], argv[15]}),
              (std::vector<std::string>{"-noautoexec", "-c", "-c", "-c", "C:", "-c", "CD \\GAMES", "-c",
                                        "C:\\GAMES\\MENUE.EXE --eins zwei drei", "-c", "EXIT"}));
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_TRUE(argv[5].starts_with("MOUNT C ") && argv[7].starts_with("MOUNT D "));
    EXPECT_EQ(mounts[0].folder, fs::canonical(game()));
    EXPECT_EQ(mounts[1].folder, fs::canonical(ram));
    EXPECT_TRUE(mounts[0].inherited && mounts[1].inherited);
    EXPECT_EQ(videoDriver, "x11");
    EXPECT_EQ(std::getenv("SDL_VIDEODRIVER"), nullptr) << "taken back after the refusal";
    EXPECT_EQ(currentDirectory, game() / "Games");
    EXPECT_EQ(events_, (std::vector<std::string>{"release", "exec", "reclaim"}));
    EXPECT_FALSE(dos().isOpen(1));
}

TEST_F(RunProgram, ADosProgramWithoutEmulatorDisplayOrASafeCommandIs53AndNothingIsGivenUp) {
    fs::path emulator;
    auto c = recordingConfig();
    c.emulator.findProgram = [&](std::string_view name) { return name == "dosbox" ? emulator : fs::path{}; };
    c.exec = [&](const platform::host::ProcessProgram&, char* const[]) {
        events_.push_back("exec");
        return platform::host::HostError(platform::host::HostCondition::notExecutable);
    };
    writeFile(game() / "MENUE.EXE", dosProgram());
    auto attempt = [&] {
        dos_ = std::make_unique<platform::Dos>(c);
        dos().openFile("Data.lab", OpenMode::output, 1);
        const int failure = failureOf([&] { dos().runProgram("menue.exe"); });
        EXPECT_TRUE(dos().isOpen(1));
        return failure;
    };
    EXPECT_EQ(attempt(), 53); // not installed
    EXPECT_TRUE(std::holds_alternative<platform::EmulatorMissing>(*causeOf([&] { dos().runProgram("menue.exe"); })));

    emulator = "/opt/emu/bin/dosbox";
    c.emulator.display = {}; // no graphical session for DOSBox's window
    EXPECT_EQ(attempt(), 53);
    EXPECT_TRUE(std::holds_alternative<platform::NoDisplay>(*causeOf([&] { dos().runProgram("menue.exe"); })));
    c.emulator.display.x11 = (scratch_.path() / "X1").string(); // named, and nobody listens there
    EXPECT_EQ(attempt(), 53);
    EXPECT_TRUE(
        std::holds_alternative<platform::DisplayNotAnswering>(*causeOf([&] { dos().runProgram("menue.exe"); })));
    c.emulator.display.x11 = display().string();
    c.arguments = {"\"EXIT"}; // would end the command line of the game
    EXPECT_EQ(attempt(), 53);
    EXPECT_TRUE(std::holds_alternative<platform::EmulatorUnfit>(*causeOf([&] { dos().runProgram("menue.exe"); })));
    EXPECT_TRUE(events_.empty());
}

// The host refuses the program before anything is lost: the launcher takes the terminal back
// and goes on. These call the real execv on files no host can run.
TEST_F(RunProgram, TheHostsRefusalIsReportedLikeTheChecksBeforeIt) {
    useRecordingConfig();
    const fs::path before = fs::current_path();
    const fs::path program = game() / "MENUE.EXE";
    writeFile(program, foreignProgram());

    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(failureOf([&] { dos().runProgram("menue.exe"); }), 53); // not an executable format
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(failureOf([&] { dos().runProgram("menue.exe"); }), 75); // no permission to run it
    EXPECT_EQ(events_, (std::vector<std::string>{"release", "reclaim", "release", "reclaim"}));
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(RunProgram, AProgramBeingWrittenIsRefusedWith75) {
    useRecordingConfig();
    const fs::path program = game() / "MENUE.EXE";
    writeFile(program, foreignProgram());
    fs::permissions(program, fs::perms::owner_all);
    const int writer = ::open(program.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(failureOf([&] { dos().runProgram("menue.exe"); }), 75);
    ::close(writer);
}

// A native game program runs with the player's rights only when it is the player's or root's and
// nobody else may write it: another member of a shared game folder cannot put a program of theirs
// there to be run. A refusal is 70, naming the file and its owner, before anything is given up;
// a DOS program goes to the emulator whoever owns it.
TEST_F(RunProgram, ANativeProgramRunsOnlyWhenItIsThePlayersOrRootsAndNobodyElseMayWriteIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the program to another user";
    struct Case {
        uid_t owner;
        mode_t mode;
        bool runs;
    };
    const std::vector<Case> cases = {
        {0, 0755, true},                        // root's, as an admin installs it
        {0, 0700, true},      {0, 0775, false}, // the group may change it
        {0, 0757, false},                       // anyone may
        {65534, 0755, false},                   // another user's
        {65534, 0700, false},
    };
    auto c = recordingConfig();
    int runs = 0;
    c.exec = [&](const platform::host::ProcessProgram&, char* const[]) {
        ++runs;
        return platform::host::HostError(platform::host::HostCondition::notExecutable);
    };
    const fs::path program = game() / "MENUE.EXE";
    writeFile(program, foreignProgram());
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << k.owner << " mode " << std::oct << k.mode);
        ASSERT_EQ(::chown(program.c_str(), k.owner, k.owner), 0);
        ASSERT_EQ(::chmod(program.c_str(), k.mode), 0);
        runs = 0;
        events_.clear();
        dos_ = std::make_unique<platform::Dos>(c);
        dos().openFile("Data.lab", OpenMode::output, 1);
        if (k.runs) {
            EXPECT_EQ(failureOf([&] { dos().runProgram("menue.exe"); }), 53); // the hook's refusal: not executable
            EXPECT_EQ(runs, 1);
            continue;
        }
        const auto cause = causeOf([&] { dos().runProgram("menue.exe"); });
        EXPECT_EQ(failureOf([&] { dos().runProgram("menue.exe"); }), 70);
        ASSERT_TRUE(cause);
        const auto* untrusted = std::get_if<platform::UntrustedProgram>(&*cause);
        ASSERT_NE(untrusted, nullptr);
        EXPECT_EQ(untrusted->program, program.string());
        EXPECT_EQ(untrusted->owner, platform::host::Native::owner(k.owner).name());
        EXPECT_EQ(runs, 0);
        EXPECT_TRUE(events_.empty()) << "nothing given up";
        EXPECT_TRUE(dos().isOpen(1));
    }
    writeFile(program, dosProgram());
    ASSERT_EQ(::chown(program.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(program.c_str(), 0666), 0);
    c.emulator.findProgram = [](std::string_view name) {
        return name == "dosbox" ? fs::path("/opt/emu/bin/dosbox") : fs::path{};
    };
    dos_ = std::make_unique<platform::Dos>(c);
    runs = 0;
    EXPECT_EQ(failureOf([&] { dos().runProgram("menue.exe"); }), 53);
    EXPECT_EQ(runs, 1) << "the emulator runs a DOS program of anyone's";
}

// Runs `body` in a child process and gives its exit status; the child's output goes to `out`.
template <typename Body>
int inChild(Body body, std::string* out = nullptr, const std::string& in = {}) {
    int output[2];
    int input[2];
    if (::pipe(output) != 0 || ::pipe(input) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::dup2(output[1], 1);
        ::close(input[0]);
        ::close(input[1]);
        ::close(output[0]);
        ::close(output[1]);
        body();
        ::_exit(99);
    }
    ::close(input[0]);
    ::close(output[1]);
    if (!in.empty() && ::write(input[1], in.data(), in.size()) < 0) return -1;
    ::close(input[1]);
    std::string got;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{output[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out != nullptr) *out = got + "\n[pid " + std::to_string(pid) + "]";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program is judged and run through one open descriptor: a program of someone else's renamed
// into its place between the check and the exec (here, while the terminal is given up) is never
// what runs.
TEST_F(RunProgram, TheFileJudgedIsTheFileRunWhateverIsRenamedIntoItsPlace) {
    const fs::path out = scratch_.path() / "ran";
    writeFile(game() / "MENUE.EXE", "#!/bin/sh\necho judged > \"$1\"\n# the header's length\n");
    fs::permissions(game() / "MENUE.EXE", fs::perms::owner_all);
    writeFile(game() / "planted", "#!/bin/sh\necho planted > \"$1\"\n# the header's length\n");
    fs::permissions(game() / "planted", fs::perms::all);
    const int status = inChild([&] {
        auto c = config();
        c.arguments = {out.string()};
        c.releaseHost = [&] { fs::rename(game() / "planted", game() / "MENUE.EXE"); };
        platform::Dos dos(c);
        ::_exit(100 + failureOf([&] { dos.runProgram("MENUE"); }));
    });
    EXPECT_EQ(status, 0) << "the script ran in the child's place";
    EXPECT_EQ(readFile(out), "judged\n");
    EXPECT_EQ(readFile(game() / "MENUE.EXE").substr(0, 22), "#!/bin/sh\necho planted");
}

TEST_F(RunProgram, TheGameProgramTakesTheLaunchersPlace) {
    ASSERT_TRUE(fs::exists(gameProgram)) << gameProgram << " is built with the project";
    fs::copy_file(gameProgram, game() / "menue.exe");
    fs::create_directory(game() / "Data");
    writeFile(game() / "Data" / "data.lab", "1\r\n\"D:\\\"\r\n\"Auto\"\r\n\"Unbenannt\"\r\n0\r\n");
    const fs::path configHome = scratch_.path() / "config";
    const fs::path ram = scratch_.path() / "ram";
    fs::create_directories(configHome / "varnok" / "dosdevices");
    fs::create_directory(ram);
    fs::create_directory_symlink(ram, configHome / "varnok" / "dosdevices" / "d:");
    writeFile(ram / "DATA.LAB", "\"lev03-\"\r\n");
    for (int i = 1; i <= 20; ++i) writeFile(ram / ("MUENZE" + std::to_string(i) + ".LAB"), "0\r\n");

    std::string output;
    const int status = inChild(
        [&] {
            ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
            auto c = config();
            c.driveMapDirectory.clear();
            c.arguments = {"--eins", "zwei"};
            platform::Dos dos(c);
            const int failure = failureOf([&] { dos.runProgram("MENUE"); });
            ::_exit(100 + failure);
        },
        &output, "\n");
    EXPECT_EQ(status, 0) << output;
    const auto pid = output.substr(output.rfind("[pid ") + 5);
    EXPECT_NE(output.find("Prozess:    " + pid.substr(0, pid.size() - 1) + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Argumente:  [--eins] [zwei]"), std::string::npos) << output;
    EXPECT_NE(output.find("Levelsatz (Data.lab): lev03-"), std::string::npos) << output;
    EXPECT_NE(output.find("20 von 20"), std::string::npos) << output;
    EXPECT_EQ(readFile(ram / "ENDE.LAB"), "1\r\n");
}

// Too many open files: the one condition whose number depends on the mode.
TEST_F(RunProgram, TooManyOpenFilesGivesTheNumberOfEachOperation) {
    writeFile(game() / "f.lab", "f");
    writeFile(game() / "menue.exe", foreignProgram());
    std::string output;
    const int status = inChild(
        [&] {
            platform::Dos dos(config());
            const rlimit limit{32, 32};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(98);
            while (::dup(0) >= 0) {}
            const int results[] = {
                failureOf([&] { dos.openFile("f.lab", OpenMode::input, 1); }),
                failureOf([&] { dos.openFile("f.lab", OpenMode::output, 1); }),
                failureOf([&] { dos.openFile("f.lab", OpenMode::randomAccess, 1); }),
                failureOf([&] { dos.runProgram("menue.exe"); }),
            };
            for (int r : results) {
                const std::string line = std::to_string(r) + " ";
                if (::write(1, line.data(), line.size()) < 0) ::_exit(97);
            }
            ::_exit(0);
        },
        &output);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.substr(0, output.find('\n')), "53 67 75 67 ");
}

} // namespace
