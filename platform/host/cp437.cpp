// The glyph table of code page 437 and the conversions to and from UTF-8.
#include "platform/host/cp437.h"

#include <array>
#include <unordered_map>

namespace platform {
namespace {

// All 256 glyphs in code order; code 0 and code 255 (no-break space) appear as blanks.
constexpr std::u32string_view glyphs = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
                                       U" !\"#$%&'()*+,-./0123456789:;<=>?"
                                       U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                                       U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
                                       U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                                       U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                       U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                       U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// Every lookup indexes with an unsigned char and checks no bounds, so the table must hold exactly
// 256 characters; one lost or doubled in an edit stops the build here.
static_assert(glyphs.size() == 256);

// Built on the first call and shared by later ones. emplace keeps the first entry for a key, so a
// look-alike added at the end cannot displace a glyph of the code page.
const std::unordered_map<char32_t, unsigned char>& reverseTable() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (unsigned code = 128; code < 256; ++code) t.emplace(glyphs[code], static_cast<unsigned char>(code));
        // Code 0 is left out because its glyph is a plain space, which belongs to code 32.
        for (unsigned code = 1; code < 32; ++code) t.emplace(glyphs[code], static_cast<unsigned char>(code));
        t.emplace(glyphs[127], static_cast<unsigned char>(127));
        // Look-alikes that keyboards and file systems produce for the same letters.
        t.emplace(U'\u03B2', static_cast<unsigned char>(225)); // Greek beta for sharp s
        t.emplace(U'\u2211', static_cast<unsigned char>(228)); // n-ary sum for sigma
        t.emplace(U'\u03BC', static_cast<unsigned char>(230)); // Greek mu for micro sign
        return t;
    }();
    return table;
}

} // namespace

char32_t cp437Glyph(unsigned char code) { return glyphs[code]; }

// The length follows from the size of `ch`: the lead byte carries the top bits, each further byte
// six more. U+2592 (code 177) gives E2 96 92.
std::string encodeUtf8(char32_t ch) {
    std::string out;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return out;
}

// Only 32 to 126 are copied as they are; a line feed (10) therefore comes out as its glyph U+25D9,
// not as a line break. Code 0 becomes a space and returns from utf8ToCp437 as 32.
std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) {
        auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code < 127) {
            out += c;
        } else {
            out += encodeUtf8(glyphs[code]);
        }
    }
    return out;
}

// Values below 128 skip the table, so both U+000A and the glyph U+25D9 give 10.
std::optional<unsigned char> unicodeToCp437(char32_t ch) {
    if (ch < 128) return static_cast<unsigned char>(ch);
    if (ch == U'\u00A0') return static_cast<unsigned char>(255);
    const auto& table = reverseTable();
    if (auto it = table.find(ch); it != table.end()) return it->second;
    return std::nullopt;
}

std::optional<Utf8Char> decodeUtf8(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80) return Utf8Char{b0, 1};
    std::size_t length = 0;
    char32_t ch = 0;
    // The smallest character that needs this length. It catches overlong forms: C0 AF would decode
    // to 2F, below 0x80, and is refused.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, ch = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, ch = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, ch = b0 & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (80 to BF) or F8 and above cannot start a character.
        return std::nullopt;
    }
    // A character cut off at the end of `bytes` gives the same nullopt as an invalid one.
    if (bytes.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        ch = (ch << 6) | (b & 0x3F);
    }
    // Four bytes can hold values up to 0x1FFFFF, and three can spell surrogates, so both need
    // their own check.
    if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
    return Utf8Char{ch, length};
}

std::string utf8ToCp437(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        auto decoded = decodeUtf8(utf8);
        if (!decoded) {
            out += replacement;
            // Dropping a single byte lets decoding resume at the next valid character. A cut-off
            // E2 96 thus gives two replacements, while a complete character that the code page
            // lacks gives one.
            utf8.remove_prefix(1);
            continue;
        }
        auto code = unicodeToCp437(decoded->ch);
        out += code ? static_cast<char>(*code) : replacement;
        utf8.remove_prefix(decoded->length);
    }
    return out;
}

} // namespace platform
