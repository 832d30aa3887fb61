// The resolver of DOS names, the wildcard match and the case-insensitive choice of host names.
#include "platform/host/cp437.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/host_names.h"

#include <gtest/gtest.h>

namespace {

using platform::DosPlace;
using platform::Wildcards;

struct ResolveCase {
    std::string_view name;
    Wildcards wildcards;
    std::string_view expected; // the DOS form, or empty for failure 64
};

std::ostream& operator<<(std::ostream& out, const ResolveCase& c) {
    return out << '"' << c.name << "\" -> " << (c.expected.empty() ? "64" : c.expected);
}

class Resolve : public ::testing::TestWithParam<ResolveCase> {};

// The current drive is C: in C:\GAMES; drive D: stands in D:\TEMP.
DosPlace place() {
    DosPlace p;
    p.currentDrive = 'C';
    p.directoryOf('C') = {"GAMES"};
    p.directoryOf('D') = {"TEMP"};
    return p;
}

TEST_P(Resolve, GivesTheFullNameOr64) {
    const auto& c = GetParam();
    const auto resolved = platform::resolveName(c.name, place(), c.wildcards);
    if (c.expected.empty()) {
        ASSERT_TRUE(resolved.failed()) << c.name;
        EXPECT_EQ(resolved.failure().number, platform::FailureNumber::badFileName) << c.name;
    } else {
        ASSERT_FALSE(resolved.failed()) << c.name;
        EXPECT_EQ(platform::dosForm(resolved.value()), c.expected) << c.name;
    }
}

const std::string longName = "C:\\" + std::string(126, 'A');    // 129 characters
const std::string tooLongName = "C:\\" + std::string(127, 'A'); // 130 characters

INSTANTIATE_TEST_SUITE_P(
    Names, Resolve,
    ::testing::Values(ResolveCase{"Data\\data.lab", Wildcards::refused, "C:\\GAMES\\Data\\data.lab"},
                      ResolveCase{"\\Data.lab", Wildcards::refused, "C:\\Data.lab"},
                      ResolveCase{"C:\\", Wildcards::refused, "C:\\"},
                      ResolveCase{"d:x.lab", Wildcards::refused, "D:\\TEMP\\x.lab"}, // D:'s own directory
                      ResolveCase{"D:\\Pfad.lab", Wildcards::refused, "D:\\Pfad.lab"},
                      ResolveCase{"data/sub\\f.txt", Wildcards::refused, "C:\\GAMES\\data\\sub\\f.txt"},
                      ResolveCase{".\\a\\..\\b.lab", Wildcards::refused, "C:\\GAMES\\b.lab"},
                      ResolveCase{"..\\..\\..\\x.lab", Wildcards::refused, "C:\\x.lab"}, // never above the root
                      ResolveCase{"\\..", Wildcards::refused, "C:\\"},
                      ResolveCase{"C:\\\\a\\\\b", Wildcards::refused, "C:\\a\\b"},
                      ResolveCase{"M\x81nze.lab", Wildcards::refused, "C:\\GAMES\\M\x81nze.lab"},
                      ResolveCase{"a b&c$(x)`y`.lab", Wildcards::refused, "C:\\GAMES\\a b&c$(x)`y`.lab"},
                      ResolveCase{"a+b.lab", Wildcards::refused, ""}, ResolveCase{"a;b", Wildcards::refused, ""},
                      ResolveCase{"a|b", Wildcards::refused, ""}, ResolveCase{"a\"b", Wildcards::refused, ""},
                      ResolveCase{"a<b", Wildcards::refused, ""}, ResolveCase{"a[1]", Wildcards::refused, ""},
                      ResolveCase{"a,b", Wildcards::refused, ""}, ResolveCase{"a=b", Wildcards::refused, ""},
                      ResolveCase{"a\tb", Wildcards::refused, ""},
                      ResolveCase{"C:\\a:b", Wildcards::refused, ""}, // a colon only after the drive letter
                      ResolveCase{"1:\\a", Wildcards::refused, ""}, ResolveCase{"*.lab", Wildcards::refused, ""},
                      ResolveCase{"Muenze?.lab", Wildcards::refused, ""},
                      ResolveCase{"Muenze*.lab", Wildcards::inLastComponent, "C:\\GAMES\\Muenze*.lab"},
                      ResolveCase{"a*\\b.lab", Wildcards::inLastComponent, ""},
                      ResolveCase{std::string_view(longName), Wildcards::refused, std::string_view(longName)},
                      ResolveCase{std::string_view(tooLongName), Wildcards::refused, ""}));

TEST(DosUpper, CapitalsIncludeTheGermanUmlauts) {
    EXPECT_EQ(platform::dosUpper("m\x81nze \x84\x94 data.lab"), "M\x9ANZE \x8E\x99 DATA.LAB");
}

struct MatchCase {
    std::string_view pattern;
    std::string_view name;
    bool matches;
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
    return out << c.pattern << " / " << c.name << " -> " << c.matches;
}

class Wildcard : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Wildcard, MatchesAsTheDirectorySearchDoes) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::matchesWildcards(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Wildcard,
    ::testing::Values(MatchCase{"Muenze*.lab", "MUENZE12.LAB", true}, MatchCase{"muenze1.lab", "Muenze1.lab", true},
                      MatchCase{"muenze1.lab", "Muenze10.lab", false}, MatchCase{"*.*", "PFAD", true},
                      MatchCase{"*.*", "ende.lab", true},
                      MatchCase{"*", "ende.lab", false}, // no point: only names without extension
                      MatchCase{"*", "ENDE", true}, MatchCase{"m*x.lab", "MUENZE.LAB", true}, // a star fills its part
                      MatchCase{"muenze?.lab", "MUENZE.LAB", true},                           // ? also matches the end
                      MatchCase{"muenze?.lab", "MUENZE12.LAB", false}, MatchCase{"*.l?b", "x.lab", true},
                      MatchCase{"*.l?b", "x.lb", false}, MatchCase{"*.lab", "x.labx", false},
                      MatchCase{"\x84*",
                                "\x8E"
                                "BC",
                                true}));

TEST(MatchHostName, AnExactSpellingWinsThenTheFirstInByteOrder) {
    const std::vector<std::string> names{"data.lab", "Data.lab", "DATA.LAB", "other"};
    EXPECT_EQ(platform::matchHostName(names, "Data.lab"), "Data.lab");
    EXPECT_EQ(platform::matchHostName(names, "data.lab"), "data.lab");
    EXPECT_EQ(platform::matchHostName(names, "dATA.lab"), "DATA.LAB");
    EXPECT_EQ(platform::matchHostName(names, "missing"), std::nullopt);
}

TEST(MatchHostName, HostNamesInUtf8MatchCodePage437Names) {
    const std::vector<std::string> names{"m\xC3\xBCnze.lab"}; // "münze.lab" in UTF-8
    EXPECT_EQ(platform::matchHostName(names, "M\x9ANZE.LAB"), "m\xC3\xBCnze.lab");
    EXPECT_EQ(platform::matchHostName(names, "m\x81nze.lab"), "m\xC3\xBCnze.lab");
}

// The host lookup tries the spelling in capitals before it lists a directory, and takes it as
// the first match in byte order: that holds while no host character that stands for a letter
// sorts before the host spelling of the letter's capital. 127 is the one exception (its byte
// sorts before its glyph), and the lookup leaves names with it to the listing.
TEST(MatchHostName, NoHostSpellingSortsBeforeTheCapitalsOfItsLetter) {
    auto check = [](const std::string& host, unsigned char code) {
        const std::string capital = platform::dosUpper(std::string(1, static_cast<char>(code)));
        if (static_cast<unsigned char>(capital[0]) < 32 || capital[0] == '\x7F') return;
        EXPECT_GE(host, platform::cp437ToUtf8(capital)) << "code " << int(code);
    };
    for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
        if (ch >= 0xD800 && ch <= 0xDFFF) continue;
        check(platform::encodeUtf8(ch), platform::unicodeToCp437(ch).value_or('?'));
    }
    for (int byte = 0x80; byte <= 0xFF; ++byte) // bytes that are no UTF-8 stand for '?'
        check(std::string(1, static_cast<char>(byte)), '?');
}

} // namespace
