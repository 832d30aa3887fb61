// Code page 437: the launcher keeps every text in it; only the host's edges speak UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph of a code as the PC's text screen shows it (codes 0-31 and 127 included;
// 0 and 255 show as blanks).
char32_t cp437Glyph(unsigned char code);

// Code page 437 bytes to UTF-8 glyphs, byte by byte.
std::string cp437ToUtf8(std::string_view cp437);

// The code page 437 code of a Unicode character, when the code page has it. Control
// characters below 32 and 127 map to themselves.
std::optional<unsigned char> unicodeToCp437(char32_t ch);

// UTF-8 to code page 437; characters the code page lacks become `replacement`.
// Invalid UTF-8 bytes are taken one by one and replaced as well.
std::string utf8ToCp437(std::string_view utf8, char replacement = '?');

// Decodes one UTF-8 character at the start of `bytes`: the character and the number of bytes
// it takes, or nullopt when the bytes are no complete, valid UTF-8 character.
struct Utf8Char {
    char32_t ch;
    std::size_t length;
};
std::optional<Utf8Char> decodeUtf8(std::string_view bytes);

// Encodes one character as UTF-8.
std::string encodeUtf8(char32_t ch);

} // namespace platform
