// The terminal's answers to the launcher's start-up questions (keyboard protocol, cursor
// position, device attributes, name, capabilities, palette), read from the sequences that carry
// them. The key decoder finds where a sequence ends; these say what it answers. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// CSI ? flags u: the keyboard protocol's flags in force.
struct KittyFlags {
    int flags = 0;
};
// CSI row ; column R: where the cursor stands (1-based).
struct CursorReport {
    int row = 1;
    int column = 1;
};
// CSI ? ... c: the device attributes, which every terminal answers; asked last, they end the round.
struct DeviceAttributes {};
// DCS > | text ST: the terminal's name and version ("XTerm(379)").
struct TerminalName {
    std::string name;
};
// DCS 1 + r name = value ST, or DCS 0 + r name ST for a capability the terminal does not have.
struct Capability {
    std::string name;
    bool known = false;
    std::string value; // empty for a flag
};
// OSC 4 ; index ; rgb:... BEL/ST: a palette colour.
struct PaletteColour {
    int index = -1;
    std::string colour; // "rgb:eeee/eeee/eeee"
};

using TerminalAnswer =
    std::variant<KittyFlags, CursorReport, DeviceAttributes, TerminalName, Capability, PaletteColour>;

// The answer a control sequence carries: `marker` is its private marker ('?', or 0 for none),
// `parameters` the bytes between it and `final`. nullopt when it is no answer (a key).
std::optional<TerminalAnswer> controlSequenceAnswer(char marker, std::string_view parameters, char final);
// The answer in the body of a device control string (between ESC P and ST); nullopt for others.
std::optional<TerminalAnswer> deviceControlAnswer(std::string_view body);
// The answer in the body of an operating system command (between ESC ] and BEL or ST).
std::optional<TerminalAnswer> operatingSystemAnswer(std::string_view body);

} // namespace platform
