// The README quotes the launcher's own messages (the `varnok:` lines, and the English sentences in
// double quotes; the German ones are the game's screen texts): each quote must be a message the
// code has, as po/de.po lists them (tools.catalogue holds that list to the code). In a quote,
// "..." and the words FILE, REASON and N stand for what the message fills in; in a message, its
// %s and %d do, or a short example value the quote writes out; a quote may end before its
// message does.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A text whose `wildcard` bytes stand for any text.
constexpr char wildcard = '\x01';

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The msgids of a catalogue, their escapes undone, each format directive a wildcard.
std::vector<std::string> messagesOf(const std::string& catalogue) {
    std::vector<std::string> messages;
    std::istringstream lines(catalogue);
    std::string line, current;
    bool inMessage = false;
    auto finish = [&] {
        if (inMessage && !current.empty()) messages.push_back(current);
        current.clear();
        inMessage = false;
    };
    auto unquoted = [](const std::string& quoted) {
        std::string text;
        for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
            char c = quoted[i];
            if (c == '\\' && i + 2 < quoted.size()) {
                c = quoted[++i];
                if (c == 'n') c = '\n';
            } else if (c == '%' && i + 2 < quoted.size()) {
                // %s, %d, %zu ...: the letter ends it.
                while (i + 2 < quoted.size() && !std::isalpha(static_cast<unsigned char>(quoted[i + 1]))) ++i;
                ++i;
                c = wildcard;
            }
            text += c;
        }
        return text;
    };
    while (std::getline(lines, line)) {
        if (line.starts_with("msgid ")) {
            finish();
            inMessage = true;
            current = unquoted(line.substr(6));
        } else if (inMessage && line.starts_with("\"")) {
            current += unquoted(line);
        } else {
            finish();
        }
    }
    finish();
    return messages;
}

// The longest example value a quote writes out where its message fills one in.
constexpr std::size_t longestValue = 24;

// Whether `quote` (wildcards: any text) is an instance of `message` (wildcards: what the message
// fills in). A message's wildcard takes the quote's wildcards, or an example value written out in
// the quote: short, without ':', ';' or ',', and followed by the message's next text. So the
// message's wildcards never swallow the quote's own words, as a value filled in never does.
bool standsFor(const std::string& quote, const std::string& message) {
    const std::size_t n = quote.size(), m = message.size();
    auto literal = [](char c) { return c != wildcard; };
    auto mayBeAValue = [](char c) { return c != ':' && c != ';' && c != ','; };
    // From quote[i] and message[j] on, `value` characters of an example value taken so far.
    std::map<std::tuple<std::size_t, std::size_t, std::size_t>, bool> known;
    std::function<bool(std::size_t, std::size_t, std::size_t)> from = [&](std::size_t i, std::size_t j,
                                                                          std::size_t value) -> bool {
        if (i == n && j == m) return true;
        const auto key = std::make_tuple(i, j, value);
        if (const auto it = known.find(key); it != known.end()) return it->second;
        bool result = false;
        if (j < m && !literal(message[j])) {
            // The value ends where the message's text goes on in the quote, or where both end.
            const bool ends = value == 0 || (i == n && j + 1 == m) ||
                              (i < n && literal(quote[i]) && j + 1 < m && quote[i] == message[j + 1]);
            result = (ends && from(i, j + 1, 0)) || (i < n && !literal(quote[i]) && from(i + 1, j, value)) ||
                     (i < n && literal(quote[i]) && mayBeAValue(quote[i]) && value < longestValue &&
                      from(i + 1, j, value + 1));
        }
        if (!result && i < n && !literal(quote[i]))
            result = from(i + 1, j, 0) || (j < m && literal(message[j]) && from(i, j + 1, 0));
        if (!result && i < n && j < m && literal(quote[i]) && literal(message[j]) && quote[i] == message[j])
            result = from(i + 1, j + 1, 0);
        return known[key] = result;
    };
    return from(0, 0, 0);
}

// A quote as a pattern: "..." and the placeholder words are wildcards, and the message may go on.
std::string patternOf(const std::string& quote) {
    std::string pattern =
        std::regex_replace(quote, std::regex(R"(\.\.\.|\b(FILE|REASON|N)\b)"), std::string(1, wildcard));
    return pattern + wildcard;
}

// The README's quotes of messages: `varnok: ...` spans, and English sentences in double quotes.
std::vector<std::string> quotesOf(const std::string& readme) {
    std::vector<std::string> quotes;
    const std::regex span("`(varnok: [^`]*)`");
    for (std::sregex_iterator it(readme.begin(), readme.end(), span), end; it != end; ++it) quotes.push_back((*it)[1]);
    const std::regex quoted("\"([^\"\\n]*)\"");
    const std::regex english(R"((^|[ (])(the|a|to|is|of|and|needs|has)([ .,;:)]|$))");
    for (std::sregex_iterator it(readme.begin(), readme.end(), quoted), end; it != end; ++it)
        if (std::regex_search((*it)[1].str(), english)) quotes.push_back((*it)[1]);
    return quotes;
}

TEST(ReadmeQuotes, AreMessagesTheCodeHas) {
    const fs::path source = VARNOK_SOURCE_DIR;
    const auto messages = messagesOf(fileText(source / "po/de.po"));
    ASSERT_GT(messages.size(), 20u) << "po/de.po read";
    const auto quotes = quotesOf(fileText(source / "README.md"));
    ASSERT_GT(quotes.size(), 10u) << "the README's quotes found";
    for (const std::string& quote : quotes) {
        std::vector<std::string> forms = {quote};
        // The "varnok: " in front is the line's, whether the message holds it or the caller adds it.
        if (quote.starts_with("varnok: "))
            forms.push_back(quote.substr(8));
        else
            forms.push_back("varnok: " + quote);
        bool found = false;
        for (const auto& form : forms)
            for (const auto& message : messages) found = found || standsFor(patternOf(form), message);
        EXPECT_TRUE(found) << "the README quotes a message the code does not have: " << quote;
    }
}

// The matching itself, on small cases: a quote that differs from every message is caught.
TEST(ReadmeQuotes, AQuoteStandsOnlyForTheMessageItQuotes) {
    const std::string v(1, wildcard);
    const std::string message = "varnok: " + v + "'s window" + v + ": the file is gone.";
    struct Case {
        const char* quote;
        bool standsFor;
    };
    for (const Case& c :
         {Case{"varnok: ...'s window ...: the file is gone.", true},
          Case{"varnok: DOSBox Staging's window (Flatpak): the file ...", true},
          Case{"varnok: DOSBox's window: the file is gone", true},
          Case{"varnok: ...'s window ...: the file has gone", false}, Case{"varnok: the file is gone", false},
          Case{"varnok: x: y's window: the file is gone", false},
          Case{"varnok: an emulator with a long name's window: the file is gone.", false}})
        EXPECT_EQ(standsFor(patternOf(c.quote), message), c.standsFor) << c.quote;
    EXPECT_EQ(messagesOf("msgid \"\"\nmsgstr \"\"\n\nmsgid \"a %s b\"\n\"c \\\"d\\\"\"\nmsgstr \"x\"\n"),
              std::vector<std::string>{"a " + v + " bc \"d\""});
}

} // namespace
