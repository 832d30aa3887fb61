// What the sessions run and how it ended: see program.h.
#include "support/program.h"

#include <cstdlib>

namespace testing_support {

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
    if (status.signal != 0) return out << "killed by signal " << status.signal;
    return out << "exited with " << status.code;
}

std::vector<std::string> programEnvironment(const Program& program, std::string_view defaultTerm) {
    if (program.wholeEnvironment) return *program.wholeEnvironment;
    std::vector<std::pair<std::string, std::string>> vars;
    auto set = [&vars](const std::string& name, const std::optional<std::string>& value) {
        // Dropping the earlier entry first keeps each name at most once, so the last call wins. A
        // nullopt stops after the erase, which is how an addition removes a default.
        std::erase_if(vars, [&name](const auto& v) { return v.first == name; });
        if (value) vars.emplace_back(name, *value);
    };
    for (const char* name : {"PATH", "HOME", "USER", "TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) set(name, value);
    }
    // The test is for an unset PATH only; one that is set but empty has been passed on as it is by
    // the loop.
    if (!std::getenv("PATH")) set("PATH", "/usr/local/bin:/usr/bin:/bin");
    set("TERM", program.term.value_or(std::string(defaultTerm)));
    set("LANG", "C.UTF-8");
    set("LC_ALL", "C.UTF-8");
    if (program.colorTerm) set("COLORTERM", program.colorTerm);
    // These run last so that they can override: {"LANG", nullopt} takes out the C.UTF-8 just set,
    // and {"TERM", "xterm"} beats program.term.
    for (const auto& [name, value] : program.environment) set(name, value);

    std::vector<std::string> result;
    result.reserve(vars.size());
    for (const auto& [name, value] : vars) result.push_back(name + "=" + value);
    return result;
}

} // namespace testing_support
