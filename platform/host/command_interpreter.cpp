// What every host shares of the command interpreter: the words that fit in its quotes.
#include "platform/host/command_interpreter.h"

namespace platform::host {

bool fitsInterpreterQuotes(std::string_view text) {
    static constexpr std::string_view refused = "\"%!^&|<>()";
    if (text.empty()) return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || refused.find(c) != std::string_view::npos) return false;
    }
    return true;
}

} // namespace platform::host
