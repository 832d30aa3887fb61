// The key decoder: xterm, Linux console, rxvt, tmux and screen sequences, the kitty keyboard
// protocol and UTF-8 text, turned into PC key values.
#include "platform/console/key_decoder.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "platform/console/csi_parameters.h"
#include "platform/console/key_values.h"
#include "platform/host/cp437.h"

namespace platform {
namespace {

// The keys that have no character, with the PC scan codes they give alone, with Shift, with
// Ctrl and with Alt (the PC's enhanced keyboard; Alt wins over Ctrl, Ctrl over Shift).
struct ExtendedKey {
    int plain, shift, ctrl, alt;
};
// The tables are laid out by hand, a row of the PC's key codes at a time.
// clang-format off
enum KeyName : std::uint8_t {
    up, down, left, right, home, end, pageUp, pageDown, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    shiftTab, keyCount
};
constexpr std::array<ExtendedKey, keyCount> extendedKeys{{
    {72, 72, 141, 152},   {80, 80, 145, 160},   {75, 75, 115, 155},   {77, 77, 116, 157},
    {71, 71, 119, 151},   {79, 79, 117, 159},   {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112},   {68, 93, 103, 113},   {133, 135, 137, 139}, {134, 136, 138, 140},
    {15, 15, 15, 15},
}};

constexpr int shiftBit = 1, altBit = 2, ctrlBit = 4;

// How a terminal writes a key: CSI <final>, CSI <number> ~, SS3 <final>, or the Linux
// console's CSI [ <final> for F1-F5. Modifiers come from the parameters, except where the
// form itself carries them (rxvt's SS3 a-d, CSI a-d).
enum class Form : std::uint8_t { csi, tilde, ss3, linuxFunction };
struct Sequence {
    Form form;
    int id;
    KeyName key;
    int modifiers;
};
constexpr Sequence sequenceTable[] = {
    {Form::csi, 'A', up, 0},         {Form::csi, 'B', down, 0},       {Form::csi, 'C', right, 0},
    {Form::csi, 'D', left, 0},       {Form::csi, 'H', home, 0},       {Form::csi, 'F', end, 0},
    {Form::csi, 'P', f1, 0},         {Form::csi, 'Q', f2, 0},         {Form::csi, 'R', f3, 0},
    {Form::csi, 'S', f4, 0},         {Form::csi, 'Z', shiftTab, 0},
    {Form::csi, 'a', up, shiftBit},  {Form::csi, 'b', down, shiftBit}, {Form::csi, 'c', right, shiftBit},
    {Form::csi, 'd', left, shiftBit},
    {Form::ss3, 'A', up, 0},         {Form::ss3, 'B', down, 0},       {Form::ss3, 'C', right, 0},
    {Form::ss3, 'D', left, 0},       {Form::ss3, 'H', home, 0},       {Form::ss3, 'F', end, 0},
    {Form::ss3, 'P', f1, 0},         {Form::ss3, 'Q', f2, 0},         {Form::ss3, 'R', f3, 0},
    {Form::ss3, 'S', f4, 0},
    {Form::ss3, 'a', up, ctrlBit},   {Form::ss3, 'b', down, ctrlBit}, {Form::ss3, 'c', right, ctrlBit},
    {Form::ss3, 'd', left, ctrlBit},
    {Form::tilde, 1, home, 0},       {Form::tilde, 2, insert, 0},     {Form::tilde, 3, del, 0},
    {Form::tilde, 4, end, 0},        {Form::tilde, 5, pageUp, 0},     {Form::tilde, 6, pageDown, 0},
    {Form::tilde, 7, home, 0},       {Form::tilde, 8, end, 0},
    {Form::tilde, 11, f1, 0},        {Form::tilde, 12, f2, 0},        {Form::tilde, 13, f3, 0},
    {Form::tilde, 14, f4, 0},        {Form::tilde, 15, f5, 0},        {Form::tilde, 17, f6, 0},
    {Form::tilde, 18, f7, 0},        {Form::tilde, 19, f8, 0},        {Form::tilde, 20, f9, 0},
    {Form::tilde, 21, f10, 0},       {Form::tilde, 23, f11, 0},       {Form::tilde, 24, f12, 0},
    {Form::linuxFunction, 'A', f1, 0}, {Form::linuxFunction, 'B', f2, 0},
    {Form::linuxFunction, 'C', f3, 0}, {Form::linuxFunction, 'D', f4, 0},
    {Form::linuxFunction, 'E', f5, 0},
};
// clang-format on

std::string extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
std::string extended(char scan) { return std::string{'\0', scan}; }

std::string keyValue(KeyName key, int modifiers) {
    const auto& k = extendedKeys[key];
    if (modifiers & altBit) return extended(k.alt);
    if (modifiers & ctrlBit) return extended(k.ctrl);
    if (modifiers & shiftBit) return extended(k.shift);
    return extended(k.plain);
}

std::optional<std::string> lookUp(Form form, int id, int modifiers) {
    for (const auto& s : sequenceTable)
        if (s.form == form && s.id == id) return keyValue(s.key, modifiers | s.modifiers);
    return std::nullopt;
}

// Alt with a key that has a character: the PC gives 0 and the scan code of the key.
std::optional<std::string> altValue(char32_t ch) {
    static constexpr std::string_view letterScans = "\x1e\x30\x2e\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32"
                                                    "\x31\x18\x19\x10\x13\x1f\x14\x16\x2f\x11\x2d\x15\x2c";
    if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
    if (ch >= 'a' && ch <= 'z') return extended(letterScans[ch - 'a']);
    if (ch >= '1' && ch <= '9') return extended(120 + static_cast<int>(ch - '1'));
    if (ch == '0') return extended(129);
    if (ch == '-') return extended(130);
    if (ch == '=') return extended(131);
    if (ch == 0x7F || ch == 8) return extended(scanCode::altBackspace);
    if (ch == 13) return extended(scanCode::altEnter);
    if (ch == 9) return extended(scanCode::altTab);
    return std::nullopt;
}

std::string character(char32_t ch) {
    // Characters the code page lacks are presses without a key value.
    const auto code = unicodeToCp437(ch);
    return code ? std::string(1, static_cast<char>(*code)) : std::string{};
}

// A control byte or a printable ASCII byte as the PC gives it.
std::string plainByte(unsigned char byte) {
    if (byte == 0x7F || byte == 0x08) return std::string(keys::backspace); // in both of its forms
    if (byte == 0x00) return extended(scanCode::ctrlSpace);
    return std::string(1, static_cast<char>(byte));
}

Key keyOf(std::string value) { return Key{std::move(value), {}}; }

std::optional<KeyOrAnswer> asKey(std::optional<std::string> value) {
    if (!value) return std::nullopt;
    return keyOf(std::move(*value));
}

// Modifier bits of a `1 + bits` parameter; Caps Lock and Num Lock are masked out.
int modifierBits(const std::vector<CsiParameter>& params, std::size_t index) {
    if (index >= params.size()) return 0;
    const int m = params[index].get(0, 1);
    return m > 0 ? (m - 1) & ~(64 | 128) : 0;
}

bool isRelease(const std::vector<CsiParameter>& params, std::size_t index) {
    return index < params.size() && params[index].get(1, 1) == 3;
}

// The kitty keyboard protocol's code points of keys without a character (in the private-use area).
namespace kitty {
constexpr int privateUseFirst = 57344, privateUseLast = 63743;
constexpr int pause = 57362;
constexpr int keypad0 = 57399, keypad9 = 57408;
// Keypad decimal, divide, multiply, subtract and add, in that order.
constexpr int keypadDecimal = 57409, keypadAdd = 57413;
constexpr int keypadEnter = 57414, keypadEqual = 57415;
// Keypad left, right, up, down, page up, page down, home, end, insert and delete, in that order.
constexpr int keypadLeft = 57417, keypadDelete = 57426;
// Code points that are the C0 keys themselves.
constexpr int escape = 27, enter = 13, tab = 9, backspace = 127, backspaceAsCtrlH = 8;
} // namespace kitty

// A key of the kitty keyboard protocol: CSI code[:shifted[:base]] ; modifiers[:event] ; text u.
std::optional<KeyOrAnswer> kittyKey(const std::vector<CsiParameter>& params) {
    if (isRelease(params, 1)) return std::nullopt;
    const int code = params[0].get(0, 0);
    const int mods = modifierBits(params, 1);
    const bool ctrl = mods & ctrlBit, alt = mods & altBit, shift = mods & shiftBit;

    // The keypad keys have numbers of their own; give them what the PC keypad gives.
    if (code >= kitty::keypad0 && code <= kitty::keypad9)
        return keyOf(std::string(1, static_cast<char>('0' + code - kitty::keypad0)));
    if (code >= kitty::keypadDecimal && code <= kitty::keypadAdd)
        return keyOf(std::string(1, "./*-+"[code - kitty::keypadDecimal]));
    if (code == kitty::keypadEnter) return keyOf(std::string(keys::enter));
    if (code == kitty::keypadEqual) return keyOf("=");
    if (code >= kitty::keypadLeft && code <= kitty::keypadDelete) {
        static constexpr KeyName keypad[] = {left, right, up, down, pageUp, pageDown, home, end, insert, del};
        return keyOf(keyValue(keypad[code - kitty::keypadLeft], mods));
    }
    if (code == kitty::pause && ctrl) return keyOf(std::string(keys::ctrlBreak));
    // Modifiers and locks alone, and the other keys of the private-use area: a press without
    // a key value.
    if (code >= kitty::privateUseFirst && code <= kitty::privateUseLast) return keyOf("");

    switch (code) {
    case kitty::escape: return keyOf(std::string(keys::esc));
    case kitty::enter: return keyOf(alt ? extended(scanCode::altEnter) : std::string(keys::enter));
    case kitty::tab:
        return keyOf(shift ? extended(scanCode::shiftTab) : alt ? extended(scanCode::altTab) : std::string(keys::tab));
    case kitty::backspace:
    case kitty::backspaceAsCtrlH: return keyOf(alt ? extended(scanCode::altBackspace) : std::string(keys::backspace));
    default: break;
    }

    const auto ch = static_cast<char32_t>(code);
    if (alt && !ctrl) {
        if (auto v = altValue(ch)) return keyOf(*v);
    }
    if (ctrl) {
        if (ch >= 'a' && ch <= 'z') return keyOf(std::string(1, static_cast<char>(ch - 'a' + 1)));
        if (ch == '[') return keyOf(std::string(keys::esc));
        if (ch == '\\') return keyOf("\x1c");
        if (ch == ']') return keyOf("\x1d");
        if (ch == ' ' || ch == '@' || ch == '2') return keyOf(extended(scanCode::ctrlSpace));
    }
    // The text the key produces, when the terminal reports it, beats guessing the layout.
    if (params.size() > 2 && params[2].get(0, 0) > 0)
        return keyOf(character(static_cast<char32_t>(params[2].get(0, 0))));
    if (shift) {
        const int shifted = params[0].get(1, 0);
        if (shifted > 0) return keyOf(character(static_cast<char32_t>(shifted)));
        if (ch >= 'a' && ch <= 'z') return keyOf(character(ch - 'a' + 'A'));
    }
    return keyOf(character(ch));
}

std::optional<KeyOrAnswer> interpretCsi(char marker, std::string_view paramText, char final) {
    // Answers carry a private marker, or are the cursor report; a marked sequence that is no
    // answer is no key either.
    if (auto answer = controlSequenceAnswer(marker, paramText, final)) return *answer;
    if (marker != 0) return std::nullopt;
    const auto params = parseCsiParameters(paramText);
    const bool noParams = paramText.empty();
    if (final == 'u') return kittyKey(params);
    if (final == '~' || final == '^' || final == '@' || final == '$') {
        if (isRelease(params, 1)) return std::nullopt;
        int mods = modifierBits(params, 1);
        // rxvt marks the modifiers in the final byte.
        if (final == '^') mods |= ctrlBit;
        if (final == '@') mods |= ctrlBit | shiftBit;
        if (final == '$') mods |= shiftBit;
        if (auto v = lookUp(Form::tilde, params[0].get(0, 0), mods)) return keyOf(*v);
        return std::nullopt;
    }
    if (!noParams && params[0].get(0, 1) != 1) return std::nullopt;
    if (isRelease(params, 1)) return std::nullopt;
    if (auto v = lookUp(Form::csi, final, modifierBits(params, 1))) return keyOf(*v);
    return std::nullopt;
}

// overlong: a string sequence that runs on past the longest of ours, not yet ended.
enum class State : std::uint8_t { complete, incomplete, overlong };
struct Parsed {
    State state;
    std::size_t length = 0;
    std::optional<KeyOrAnswer> event;
};

Parsed done(std::size_t length, std::optional<KeyOrAnswer> event) {
    return {State::complete, length, std::move(event)};
}
constexpr Parsed waiting{State::incomplete, 0, std::nullopt};

Parsed parseCsi(std::string_view s) {
    // s starts with ESC [.
    if (s.size() < 3) return waiting;
    if (s[2] == '[') {
        if (s.size() < 4) return waiting;
        return done(4, asKey(lookUp(Form::linuxFunction, s[3], 0)));
    }
    std::size_t i = 2;
    char marker = 0;
    if (s[i] >= 0x3C && s[i] <= 0x3F) marker = s[i++];
    const std::size_t paramStart = i;
    constexpr std::size_t longest = 64;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c >= '0' && c <= '9') || c == ';' || c == ':') {
            ++i;
            continue;
        }
        if (c == '$' || (c >= 0x40 && c <= 0x7E))
            return done(i + 1, interpretCsi(marker, s.substr(paramStart, i - paramStart), static_cast<char>(c)));
        if (c >= 0x20 && c <= 0x2F) {
            ++i; // an intermediate byte: no key of ours has one
            continue;
        }
        // A byte that cannot be in a sequence: what came before was no sequence.
        return done(i, std::nullopt);
    }
    if (s.size() > longest) return done(s.size(), std::nullopt);
    return waiting;
}

// The expected length of a UTF-8 character from its first byte; 0 for a byte that starts none.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The longest body a string answer of ours can have (a few dozen bytes); a longer one is none.
// Only the body counts, not its end, so that an answer is judged the same in one read or two.
constexpr std::size_t longestStringBody = 60;

// The answer a string sequence's body carries; nullopt for none of ours.
std::optional<KeyOrAnswer> stringAnswer(bool osc, std::string_view body) {
    auto answer = osc ? operatingSystemAnswer(body) : deviceControlAnswer(body);
    return answer ? std::optional<KeyOrAnswer>(std::move(*answer)) : std::nullopt;
}

Parsed parseString(std::string_view s) {
    // s starts with ESC P (a device control string) or ESC ] (an operating system command);
    // it ends with ST (ESC \), an OSC also with BEL, and also at an ESC that no backslash
    // follows: rxvt-unicode ends its answer to a question ended by ST with the ESC alone.
    const bool osc = s[1] == ']';
    for (std::size_t i = 2; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t end = 0;
        if (c == 0x07 && osc)
            end = i + 1;
        else if (c == 0x1B && i + 1 < s.size() && s[i + 1] == '\\')
            end = i + 2;
        else if (c == 0x1B && i + 1 == s.size())
            break; // perhaps the start of ST
        // That ESC starts the next sequence; when another ESC follows, it was the lone end and
        // goes with the string, so that no Esc key comes of it.
        else if (c == 0x1B)
            end = s[i + 1] == '\x1b' ? i + 1 : i;
        else if (c == 0x18 || c == 0x1A)
            return done(i, std::nullopt); // cancelled: dropped
        if (end == 0) continue;
        const std::size_t body = i - 2;
        if (body > longestStringBody) return done(end, std::nullopt);
        return done(end, stringAnswer(osc, s.substr(2, body)));
    }
    // A last ESC may be the string's end, not its body.
    const std::size_t bodySoFar = s.size() - 2 - (s.back() == '\x1b' ? 1 : 0);
    if (bodySoFar > longestStringBody) return {State::overlong, 0, std::nullopt};
    return waiting;
}

Parsed parseOne(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (b == 0x1B) {
        if (s.size() < 2) return waiting;
        const auto next = static_cast<unsigned char>(s[1]);
        if (next == '[') return parseCsi(s);
        // The terminal's answers in string form; ESC P or ESC ] with nothing after it is the
        // Alt key with P or ] (given up below).
        if (next == 'P' || next == ']') {
            if (s.size() < 3) return waiting;
            return parseString(s);
        }
        if (next == 'O') {
            if (s.size() < 3) return waiting;
            const char f = s[2];
            // The keypad in application mode: SS3 p..y are 0..9, SS3 j..o the operators.
            if (f >= 'p' && f <= 'y') return done(3, keyOf(std::string(1, static_cast<char>('0' + f - 'p'))));
            if (f >= 'j' && f <= 'o') return done(3, keyOf(std::string(1, "*+,-./"[f - 'j'])));
            if (f == 'M') return done(3, keyOf(std::string(keys::enter)));
            return done(3, asKey(lookUp(Form::ss3, f, 0)));
        }
        // ESC before a key is how most terminals send Alt with it.
        if (next != 0x1B && next < 0x80) {
            if (auto v = altValue(next)) return done(2, keyOf(*v));
            if (next >= 0x20) return done(2, keyOf(plainByte(next)));
        }
        return done(1, keyOf(std::string(keys::esc)));
    }
    if (b < 0x80) return done(1, keyOf(plainByte(b)));
    if (auto ch = decodeUtf8(s)) return done(ch->length, keyOf(character(ch->ch)));
    const auto expected = utf8Length(b);
    if (expected > s.size()) {
        bool prefix = true;
        for (std::size_t i = 1; i < s.size(); ++i)
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) prefix = false;
        if (prefix) return waiting;
    }
    // A byte that is no UTF-8: a terminal sending 8-bit Latin-1.
    return done(1, keyOf(character(b)));
}

// The first byte of held bytes given up: ESC is the Esc key, anything else a byte of its own.
// An unfinished string sequence goes whole (the answer in it when a lone ESC ended it and
// nothing came after); its first two bytes alone are Alt with the key.
Parsed giveUpOne(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (b == 0x1B && s.size() >= 2 && (s[1] == 'P' || s[1] == ']')) {
        if (s.size() > 3 && s.back() == '\x1b')
            return done(s.size(), stringAnswer(s[1] == ']', s.substr(2, s.size() - 3)));
        if (s.size() > 2) return done(s.size(), std::nullopt);
        return done(2, keyOf(s[1] == 'P' ? *altValue('P') : plainByte(']')));
    }
    if (b == 0x1B) return done(1, keyOf(std::string(keys::esc)));
    return done(1, keyOf(character(b)));
}

} // namespace

void KeyDecoder::decode(bool giveUp) {
    // Keys are parsed in place and the decoded bytes removed once at the end: the cost per byte
    // does not grow with what waits behind.
    std::size_t at = 0;
    while (at < buffer_.size()) {
        auto parsed = parseOne(std::string_view(buffer_).substr(at));
        if (parsed.state == State::overlong) {
            // Its bytes so far are dropped; its introducer (and an Esc that may begin its ST) is
            // kept, so that the rest is passed over to its end, never read as keys.
            const std::string kept = buffer_.substr(at, 2) + (buffer_.back() == '\x1b' ? "\x1b" : "");
            buffer_.resize(at);
            buffer_ += kept;
            passingString_ = true;
            parsed = {State::incomplete, 0, std::nullopt};
        }
        const std::string_view rest = std::string_view(buffer_).substr(at);
        if (parsed.state == State::incomplete) {
            if (!giveUp) break;
            parsed = passingString_ ? done(rest.size(), std::nullopt) : giveUpOne(rest);
        }
        if (passingString_) {
            passingString_ = false; // the overlong string ended here, or was given up
            parsed.event.reset();
        }
        if (parsed.event) {
            if (auto* key = std::get_if<Key>(&*parsed.event)) key->bytes = rest.substr(0, parsed.length);
            ready_.push_back(std::move(*parsed.event));
        }
        at += parsed.length;
    }
    buffer_.erase(0, at);
}

void KeyDecoder::feed(std::string_view bytes, Monotonic now) {
    if (bytes.empty()) return;
    // Bytes held from before that waited long enough are given up before the new ones come. A
    // lone ESC from an earlier read is a key typed on its own unless a sequence goes on: a
    // control sequence, SS3, or a string answer arriving a byte per read.
    if (!buffer_.empty() && now - lastFeed_ >= escapeWait) decode(true);
    if (buffer_ == "\x1b" && std::string_view("[OP]").find(bytes[0]) == std::string_view::npos) decode(true);
    buffer_.append(bytes);
    lastFeed_ = now;
    decode(false);
}

std::vector<KeyOrAnswer> KeyDecoder::take(Monotonic now) {
    if (!buffer_.empty() && now - lastFeed_ >= escapeWait) decode(true);
    std::vector<KeyOrAnswer> events;
    events.swap(ready_);
    return events;
}

std::optional<Monotonic> KeyDecoder::holdDeadline() const {
    if (buffer_.empty()) return std::nullopt;
    return lastFeed_ + escapeWait;
}

} // namespace platform
