// The reader of compiled terminfo entries: hand-made entries in both formats, broken ones, the
// places it looks in, and the entries the system has.
#include "platform/console/terminfo.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using platform::TerminfoFacts;
using platform::TerminfoPlaces;

// A compiled entry: the header, the names, the booleans, the pad byte, the numbers (16 or 32
// bits) and the strings (by index; none absent, "@" cancelled).
std::string entry(bool wide, std::string names, const std::vector<int>& booleans, const std::vector<int>& numbers,
                  const std::vector<std::string>& strings = {}) {
    std::string bytes;
    // Appends the low bytes of a value, lowest first, as the format stores them. Negative values
    // come out in two's complement: -1 in two bytes is FF FF, and -2 is FE FF.
    auto put = [&](long value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string table;
    std::vector<long> offsets;
    for (const auto& string : strings) {
        // Absent and cancelled strings have only a marker in place of an offset and take no room
        // in the string table.
        if (string.empty() || string == "@") {
            offsets.push_back(string.empty() ? -1 : -2);
            continue;
        }
        // The offset is taken before the string is appended and so points at its first byte. Each
        // string's closing zero counts too: three strings "x" get the offsets 0, 2 and 4.
        offsets.push_back(static_cast<long>(table.size()));
        table += string + '\0';
    }
    // The closing zero must be added before the header is written, because the size of the names
    // includes it: "t" counts as 2.
    names += '\0';
    // Six fields of two bytes make a header of 12 bytes. The magic number tells the formats apart:
    // octal 0432 for 16-bit numbers, 01036 for 32-bit ones. The last field is the string table's
    // size in bytes, while the three before it are counts.
    for (long field :
         {wide ? 01036L : 0432L, static_cast<long>(names.size()), static_cast<long>(booleans.size()),
          static_cast<long>(numbers.size()), static_cast<long>(offsets.size()), static_cast<long>(table.size())})
        put(field, 2);
    bytes += names;
    for (int b : booleans) put(b, 1);
    // The numbers must begin at an even offset. The header is even, so only names and booleans
    // matter: "t" with its zero and 29 booleans make 31 and need a pad byte, "ab" makes 32 and
    // needs none.
    if ((names.size() + booleans.size()) % 2 != 0) bytes += '\0';
    for (int n : numbers) put(n, wide ? 4 : 2);
    // Offsets take two bytes in both formats; only the numbers grow to four.
    for (long offset : offsets) put(offset, 2);
    return bytes + table;
}

// 41 strings with smcup (28) and rmcup (40) as given, and other strings around them.
std::vector<std::string> stringsWithAlternate(const std::string& smcup, const std::string& rmcup) {
    // Index 40 is the last one read, so 41 entries are the fewest that hold both strings. The
    // filler and the different string at 27 make a read from a wrong index show up.
    std::vector<std::string> strings(41, "x");
    strings[27] = "\x1b[1m";
    strings[28] = smcup;
    strings[40] = rmcup;
    return strings;
}

// 29 booleans with bce (the last) as given, 14 numbers with the colour count (the last) as given.
std::vector<int> booleansWithBce(int bce) {
    std::vector<int> b(29, 0);
    b[0] = 1; // bw, to see that the wrong one is not taken
    b[28] = bce;
    return b;
}
std::vector<int> numbersWithColours(int colours) {
    // The colour count has index 13. The 80 in the first slot and the absent values between would
    // give a reader with a wrong index a wrong count.
    std::vector<int> n(14, -1);
    n[0] = 80; // cols
    n[13] = colours;
    return n;
}

// An entry that can't be read is expected to give -1 colours and no bce, the same as one that
// leaves both out.
struct ParseCase {
    const char* what;
    std::string bytes;
    int colours;
    bool bce;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.what; }

class ParseTerminfo : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTerminfo, ReadsTheColourCountAndBce) {
    const TerminfoFacts facts = platform::parseTerminfo(GetParam().bytes);
    EXPECT_EQ(facts.colours, GetParam().colours);
    EXPECT_EQ(facts.backColourErase, GetParam().bce);
}

// 12 header bytes, 8 of names, 29 booleans, a pad byte and 28 bytes of numbers: 78 in all. The
// broken cases below cut or patch it at these offsets.
const std::string legacy8 = entry(false, "pc|a pc", booleansWithBce(1), numbersWithColours(8));

// The cut at 11 bytes is one short of the header, and dropping the last byte halves the colour
// count, which is the last number. Bytes 2 and 3 hold the size of the names, so FF 7F claims 32767
// bytes in an entry of 78. Bytes 4 and 5 hold the count of booleans, where FF FF reads as -1.
// Sections of 28 booleans and 13 numbers each end just before the capability wanted, which then
// counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Entries, ParseTerminfo,
    ::testing::Values(ParseCase{"legacy", legacy8, 8, true},
                      // Written out by hand: names "t" and its end (2), bools 29 (bce), pad, numbers 14 (colors 16).
                      ParseCase{"legacy by hand",
                                std::string("\x1A\x01\x02\x00\x1D\x00\x0E\x00\x00\x00\x00\x00t\0", 14) +
                                    std::string(28, '\0') + '\x01' + '\0' + std::string(26, '\xFF') + '\x10' + '\0',
                                16, true},
                      ParseCase{"32-bit numbers", entry(true, "x|x", booleansWithBce(1), numbersWithColours(256)), 256,
                                true},
                      ParseCase{"more than 16 bits",
                                entry(true, "d", booleansWithBce(0), numbersWithColours(0x1000000)), 0x1000000, false},
                      ParseCase{"no pad after an even count",
                                entry(false, "ab", booleansWithBce(1), numbersWithColours(88)), 88, true},
                      ParseCase{"absent", entry(false, "v", booleansWithBce(0), numbersWithColours(-1)), -1, false},
                      ParseCase{"cancelled", entry(true, "v", booleansWithBce(-2), numbersWithColours(-2)), -1, false},
                      ParseCase{"sections too short to hold them",
                                entry(false, "v", std::vector<int>(28, 1), std::vector<int>(13, 8)), -1, false},
                      ParseCase{"more capabilities than asked for",
                                entry(true, "x", std::vector<int>(44, 1), std::vector<int>(39, 7)), 7, true},
                      ParseCase{"empty", "", -1, false},
                      ParseCase{"cut in the header", legacy8.substr(0, 11), -1, false},
                      ParseCase{"cut in the numbers", legacy8.substr(0, legacy8.size() - 1), -1, false},
                      ParseCase{"wrong magic", "\x1B\x01" + legacy8.substr(2), -1, false},
                      ParseCase{"negative count", legacy8.substr(0, 4) + "\xFF\xFF" + legacy8.substr(6), -1, false},
                      ParseCase{"names past the end", legacy8.substr(0, 2) + "\xFF\x7F" + legacy8.substr(4), -1, false},
                      ParseCase{"text", "xterm-256color|xterm with 256 colors,\n\tam, bce, colors#256,\n", -1, false}));

TEST(TerminfoCandidates, TheEnvironmentFirstThenTheSystemInBothLayouts) {
    // Each directory gives two paths, one under the name's first letter and one under that
    // letter's code in hexadecimal, 78 for x. No path is listed twice.
    const auto files = platform::terminfoCandidates("xterm", TerminfoPlaces{"/t", "/home/u", "/a::/lib/terminfo"});
    EXPECT_EQ(files, (std::vector<std::string>{"/t/x/xterm", "/t/78/xterm", "/home/u/.terminfo/x/xterm",
                                               "/home/u/.terminfo/78/xterm", "/a/x/xterm", "/a/78/xterm",
                                               "/usr/share/terminfo/x/xterm",
                                               "/usr/share/terminfo/78/xterm", // the empty entry
                                               "/lib/terminfo/x/xterm", "/lib/terminfo/78/xterm",
                                               "/etc/terminfo/x/xterm", "/etc/terminfo/78/xterm"}));
    // Empty and null places add nothing, so the search begins at a system directory.
    EXPECT_EQ(platform::terminfoCandidates("vt100", TerminfoPlaces{"", "", nullptr}).front(), "/etc/terminfo/v/vt100");
    // The name becomes part of a path, so one that is empty, is a dot name or holds a slash gives
    // no candidates at all.
    for (const char* name : {"", ".", "..", "../../etc/passwd", "x/y"})
        EXPECT_TRUE(platform::terminfoCandidates(name, TerminfoPlaces{"/t", "/h", "/a"}).empty()) << name;
}

TEST(FindTerminfo, TheFirstFileFoundIsTheTerminalsInEitherLayout) {
    const testing_support::TempDir scratch;
    // Both paths stay in variables because places is built from their c_str() pointers, which must
    // remain valid for all the searches below.
    const auto own = scratch.path() / "own";
    const auto home = scratch.path() / "home";
    scratch.write("home/.terminfo/p/pc", legacy8);
    const TerminfoPlaces places{own.c_str(), home.c_str(), nullptr};
    EXPECT_EQ(platform::findTerminfo("pc", places).colours, 8);
    // The same name now also exists in the first place, under 70, the code of p. It must win over
    // the entry in the home directory, which is still there.
    scratch.write("own/70/pc", entry(true, "pc", booleansWithBce(0), numbersWithColours(256)));
    EXPECT_EQ(platform::findTerminfo("pc", places).colours, 256);
    EXPECT_EQ(platform::findTerminfo("none-such", places).colours, -1);
}

TEST(ParseTerminfo, ReadsTheAlternateScreenWithoutItsPadding) {
    struct Case {
        const char* what;
        std::vector<std::string> strings;
        std::string enter;
        std::string leave;
    };
    // The two strings are kept only as a pair: if either is absent, cancelled or too long, both
    // come back empty. With 30 strings, index 28 exists but 40 does not, so that gives nothing
    // either. Padding such as $<5> is cut out even in the middle of a string. The literals are
    // split before 7 and 8 because those digits would otherwise be read as part of the hexadecimal
    // escape.
    const Case cases[] = {
        {"both", stringsWithAlternate("\x1b[?1049h", "\x1b[?1049l"), "\x1b[?1049h", "\x1b[?1049l"},
        {"padded",
         stringsWithAlternate("\x1b"
                              "7\x1b[?47h$<5>",
                              "\x1b[?47l$<5/>\x1b"
                              "8"),
         "\x1b"
         "7\x1b[?47h",
         "\x1b[?47l\x1b"
         "8"},
        {"smcup alone", stringsWithAlternate("\x1b[?1049h", ""), "", ""},
        {"cancelled", stringsWithAlternate("@", "\x1b[?1049l"), "", ""},
        {"too long to keep", stringsWithAlternate(std::string(40, 'a'), "\x1b[?1049l"), "", ""},
        {"too few strings", std::vector<std::string>(30, "x"), "", ""},
        {"none", {}, "", ""},
    };
    for (const Case& c : cases) {
        // Wider numbers move the start of the offsets, so each set of strings is read in both
        // formats.
        for (const bool wide : {false, true}) {
            const TerminfoFacts facts =
                platform::parseTerminfo(entry(wide, "t", booleansWithBce(1), numbersWithColours(256), c.strings));
            EXPECT_EQ(facts.enterAlternate, c.enter) << c.what;
            EXPECT_EQ(facts.leaveAlternate, c.leave) << c.what;
            EXPECT_EQ(facts.colours, 256) << c.what;
        }
    }
    // A string table cut short gives no strings, and the numbers all the same.
    std::string cut = entry(false, "t", booleansWithBce(1), numbersWithColours(8), stringsWithAlternate("ab", "cd"));
    // This leaves only the "c" of the last string. The table is then shorter than the header says,
    // so even the whole "ab" is not used.
    cut.resize(cut.size() - 2);
    EXPECT_EQ(platform::parseTerminfo(cut).enterAlternate, "");
    EXPECT_EQ(platform::parseTerminfo(cut).colours, 8);
}

TEST(FindTerminfo, TheSystemsEntries) {
    struct Known {
        const char* term;
        int colours;
        bool bce;
        const char* leaveAlternate;
    };
    int found = 0;
    for (const Known known :
         {Known{"xterm-256color", 256, true, "\x1b[?1049l\x1b[23;0;0t"}, Known{"screen", 8, false, "\x1b[?1049l"},
          Known{"linux", 8, true, ""}, Known{"vt100", -1, false, ""}}) {
        // Looks through the same candidates as the search below, so an entry this machine lacks is
        // passed over instead of failing with -1 colours.
        bool present = false;
        for (const auto& file : platform::terminfoCandidates(known.term, {}))
            present = present || std::filesystem::exists(file);
        if (!present) continue;
        ++found;
        const TerminfoFacts facts = platform::findTerminfo(known.term, {});
        EXPECT_EQ(facts.colours, known.colours) << known.term;
        EXPECT_EQ(facts.backColourErase, known.bce) << known.term;
        EXPECT_EQ(facts.leaveAlternate, known.leaveAlternate) << known.term;
    }
    // Without this, a machine that has none of the entries would report a pass though nothing was
    // compared.
    if (found == 0) GTEST_SKIP() << "no terminfo database on this machine";
}

} // namespace
