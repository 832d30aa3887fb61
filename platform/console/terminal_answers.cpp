// The terminal's answers read from their sequences: keyboard flags, cursor and device attributes
// (CSI), name and capabilities (DCS), a palette colour (OSC).
#include "platform/console/terminal_answers.h"

#include "platform/console/csi_parameters.h"

namespace platform {
namespace {

// Two hex digits per byte ("636f6c6f7273" -> "colors"); nullopt for anything else.
std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

} // namespace

std::optional<TerminalAnswer> controlSequenceAnswer(char marker, std::string_view parameters, char final) {
    const auto params = parseCsiParameters(parameters);
    if (marker == '?') {
        if (final == 'u') return KittyFlags{params[0].get(0, 0)};
        if (final == 'c') return DeviceAttributes{};
        return std::nullopt;
    }
    // One parameter with R is Shift+F3 in some terminals; the cursor report has two.
    if (marker == 0 && final == 'R' && params.size() == 2)
        return CursorReport{params[0].get(0, 1), params[1].get(0, 1)};
    return std::nullopt;
}

std::optional<TerminalAnswer> deviceControlAnswer(std::string_view body) {
    // The name answer ">|XTerm(379)" or a capability answer "1+r636f6c6f7273=323536" / "0+r524742".
    if (body.rfind(">|", 0) == 0) return TerminalName{std::string(body.substr(2))};
    if (body.size() >= 3 && (body[0] == '0' || body[0] == '1') && body.substr(1, 2) == "+r") {
        std::string_view rest = body.substr(3);
        rest = rest.substr(0, rest.find(';')); // the first capability when several come at once
        const auto equals = rest.find('=');
        const auto name = fromHex(rest.substr(0, equals));
        if (!name) return std::nullopt;
        std::string value;
        if (equals != std::string_view::npos) {
            const auto decoded = fromHex(rest.substr(equals + 1));
            if (!decoded) return std::nullopt;
            value = *decoded;
        }
        return Capability{*name, body[0] == '1', value};
    }
    return std::nullopt;
}

std::optional<TerminalAnswer> operatingSystemAnswer(std::string_view body) {
    // The palette answer "4;255;rgb:eeee/eeee/eeee".
    if (body.rfind("4;", 0) != 0) return std::nullopt;
    const auto params = parseCsiParameters(body.substr(2, body.find(';', 2) - 2));
    const auto colour = body.find(";rgb:", 2);
    if (colour == std::string_view::npos) return std::nullopt;
    return PaletteColour{params[0].get(0, -1), std::string(body.substr(colour + 1))};
}

} // namespace platform
