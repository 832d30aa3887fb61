// A host program run for its output through posix_spawn, read through a pipe with a deadline.
#include "platform/host/program_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace platform::host {

namespace {

std::int64_t nowMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Waits for the child's end until `end` (milliseconds on the monotonic clock); one still
// running then is killed. The exit status, or -1 after a kill or a signal.
int reap(pid_t pid, std::int64_t end) {
    int status = 0;
    while (true) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (got < 0 && errno != EINTR) return -1;
        if (nowMs() >= end) break;
        const timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return -1;
}

// Starts `program` with `arguments` and the launcher's environment, its standard output the pipe's
// end `output`, its standard input and error /dev/null, and none of the launcher's other
// descriptors or held signals; its process id, or -1 when it could not start.
pid_t spawnWithOutput(const std::filesystem::path& program, const std::vector<std::string>& arguments, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The launcher's own descriptors (the terminal, an open file) stay its own.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Signals the launcher holds back or ignores are the child's to have as usual.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTOU, SIGTTIN})
        sigaddset(&defaults, signal);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argumentCopies;
    argumentCopies.reserve(arguments.size() + 1);
    argumentCopies.push_back(program.string());
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argumentCopies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : -1;
}

// What comes through the pipe's end `input` until it ends or `end` (milliseconds on the
// monotonic clock) has passed: its first programOutputLimit bytes.
std::string readOutputUntil(int input, std::int64_t end) {
    std::string output;
    char buffer[512];
    while (true) {
        const std::int64_t left = end - nowMs();
        if (left <= 0) break;
        pollfd waitFor{input, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break; // the end of its output: it has ended or closed it
        const std::size_t room = programOutputLimit - output.size();
        output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    }
    return output;
}

} // namespace

ProgramOutput runForOutput(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           std::chrono::milliseconds deadline) {
    ProgramOutput result;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    const pid_t pid = spawnWithOutput(program, arguments, pipeFds[1]);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return result;
    }
    const std::int64_t end = nowMs() + deadline.count();
    result.output = readOutputUntil(pipeFds[0], end);
    ::close(pipeFds[0]);
    result.exitStatus = reap(pid, end);
    return result;
}

} // namespace platform::host
