// The kept listings of the host lookup: a change made behind the launcher's back is always seen,
// the launcher's own changes need no new listing, and a listing taken within the step of the
// file times is not trusted. Listings are counted by the host calls.
#include "dos_fixture.h"

#include "platform/dos/directory_listings.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/host_names.h"
#include "platform/host/directories.h"
#include "platform/host/seam.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;
using dostest::failureOf;
using dostest::writeFile;
using platform::OpenMode;
namespace host = platform::host;

std::uint64_t listings() { return host::callCounts().listings; }

// Waits until the directory's file times are past their step, so that its next listing is kept
// and trusted.
void waitUntilSettled(const fs::path& directory) {
    const auto looked = host::directoryState(directory);
    ASSERT_FALSE(looked.failed());
    const host::DirectoryState& state = looked.value();
    while (!platform::settledAt(state, host::realTimeNs(), host::fileClockStepNs()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class KeptListings : public dostest::GameDirectoryTest {
protected:
    // The failure of opening the DOS name for reading (0: it opens); the names are spelt neither
    // as the host has them nor in capitals, so that only the listing can find them.
    int openFailure(std::string_view name) {
        const int failure = failureOf([&] { dos().openFile(name, OpenMode::input, 1); });
        if (failure == 0) dos().closeFile(1);
        return failure;
    }
    bool opens(std::string_view name) {
        const int failure = openFailure(name);
        EXPECT_TRUE(failure == 0 || failure == 53) << name << ": " << failure;
        return failure == 0;
    }
};

struct ForeignChange {
    const char* what;
    std::vector<const char*> before; // host files before the first lookup
    std::function<void(const fs::path&)> change;
    std::vector<std::pair<const char*, int>> seen; // DOS name, its open's failure afterwards
};

// Another program changes the directory between two lookups: right after the first one's
// listing (within the step of the file times), and later, once a trusted listing is kept.
TEST_F(KeptListings, AChangeBehindTheLaunchersBackIsSeenAtTheNextLookup) {
    const std::vector<ForeignChange> cases = {
        {"created", {"other.lab"}, [](const fs::path& d) { writeFile(d / "late.lab", "x"); }, {{"Late.Lab", 0}}},
        {"deleted", {"gone.lab"}, [](const fs::path& d) { fs::remove(d / "gone.lab"); }, {{"Gone.Lab", 53}}},
        {"renamed",
         {"old.lab"},
         [](const fs::path& d) { fs::rename(d / "old.lab", d / "new.lab"); },
         {{"Old.Lab", 53}, {"New.Lab", 0}}},
        {"renamed in case only",
         {"case.lab"},
         [](const fs::path& d) { fs::rename(d / "case.lab", d / "cASE.lab"); },
         {{"Case.Lab", 0}}},
        {"replaced by a directory",
         {"turn.lab"},
         [](const fs::path& d) {
             fs::remove(d / "turn.lab");
             fs::create_directory(d / "turn.lab");
         },
         {{"Turn.Lab", 75}}}, // a directory is no file to open
    };
    for (const bool settled : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (settled ? ", after a trusted listing" : ", within the step"));
            const fs::path dir = game() / (std::string(c.what) + (settled ? " later" : " at once"));
            fs::create_directory(dir);
            for (const char* name : c.before) writeFile(dir / name, "x");
            dos().changeDirectory("\\" + std::string(c.what) + (settled ? " LATER" : " AT ONCE"));
            if (settled) waitUntilSettled(dir);
            for (const auto& [name, failure] : c.seen) openFailure(name); // listed, kept
            c.change(dir);
            const std::uint64_t before = listings();
            for (const auto& [name, failure] : c.seen) EXPECT_EQ(openFailure(name), failure) << name;
            EXPECT_GE(listings(), before + 1) << "the changed directory is listed again";
        }
    }
}

TEST_F(KeptListings, AFileCreatedRightAfterAListingIsFound) {
    writeFile(game() / "first.lab", "1");
    EXPECT_FALSE(opens("Ende.Lab"));
    writeFile(game() / "ende.lab", "e"); // as the game program leaves it, at once
    EXPECT_TRUE(opens("Ende.Lab"));
    waitUntilSettled(game());
    EXPECT_TRUE(opens("First.Lab"));
    writeFile(game() / "ende2.lab", "e");
    EXPECT_TRUE(opens("Ende2.Lab"));
}

TEST_F(KeptListings, TheLaunchersOwnChangesNeedNoNewListing) {
    for (int i = 0; i < 50; ++i) writeFile(game() / ("other" + std::to_string(i) + ".dat"), "");
    waitUntilSettled(game());
    EXPECT_FALSE(opens("Ende.lab"));
    const std::uint64_t first = listings();

    // The start sequence's files, each proved absent from the kept listing, then created.
    for (int k = 1; k <= 20; ++k) {
        dos().openFile("Muenze" + std::to_string(k) + ".lab", OpenMode::output, 1);
        dos().writeBytes(1, "0\r\n");
        dos().closeFile(1);
    }
    dos().openFile("test.lab", OpenMode::randomAccess, 1);
    dos().closeFile(1);
    dos().deleteFiles("test.lab");
    // A name only the listing can find (127 has no spelling that sorts first): created by the
    // launcher, it is in the kept listing.
    dos().openFile("a\x7F", OpenMode::output, 1);
    dos().closeFile(1);
    EXPECT_TRUE(opens("a\x7F"));
    EXPECT_TRUE(fs::exists(game() / "A\xE2\x8C\x82"));
    // A wildcard that matches one file finds it in the kept listing; deleted, it is gone from it.
    dos().deleteFiles("muenz?5.lab");
    EXPECT_FALSE(fs::exists(game() / "MUENZE5.LAB"));
    EXPECT_FALSE(opens("Muenze5.lab"));
    EXPECT_FALSE(opens("Test.lab"));
    EXPECT_EQ(listings(), first) << "no listing after the first";

    // Several matches are deleted in the host's order, which the own creations left open: that
    // takes one listing (taken right after the changes, it is not trusted again).
    dos().deleteFiles("muenze*.lab");
    EXPECT_EQ(listings(), first + 1);
    for (int k = 1; k <= 20; ++k) EXPECT_FALSE(fs::exists(game() / ("MUENZE" + std::to_string(k) + ".LAB")));
    EXPECT_FALSE(opens("Muenze1.lab"));
}

TEST_F(KeptListings, AnUntoldChangeOfTheLauncherCostsAListingNotAWrongAnswer) {
    writeFile(game() / "keep.lab", "k");
    waitUntilSettled(game());
    EXPECT_FALSE(opens("Muenze1.lab"));
    // Written beside its target and renamed into place without telling the kept listing.
    writeFile(game() / "MUENZE1.LAB.new", "0\r\n");
    fs::rename(game() / "MUENZE1.LAB.new", game() / "muenze1.lab");
    const std::uint64_t before = listings();
    EXPECT_TRUE(opens("Muenze1.lab"));
    EXPECT_EQ(listings(), before + 1);
}

TEST_F(KeptListings, NotesOfRenamesAndDeletionsFollowTheDirectory) {
    platform::DirectoryListings kept;
    writeFile(game() / "target.lab", "t");
    waitUntilSettled(game());
    ASSERT_FALSE(kept.listing(game()).failed());
    const std::uint64_t first = listings();

    writeFile(game() / "TARGET.LAB.tmp", "new");
    kept.noteCreated(game(), "TARGET.LAB.tmp");
    fs::rename(game() / "TARGET.LAB.tmp", game() / "target.lab");
    kept.noteRenamed(game(), "TARGET.LAB.tmp", "target.lab");
    fs::remove(game() / "target.lab");
    kept.noteRemoved(game(), "target.lab");
    writeFile(game() / "after.lab", "a");
    kept.noteCreated(game(), "after.lab");

    const auto listed = kept.listing(game());
    ASSERT_FALSE(listed.failed());
    const platform::DirectoryListing* listing = listed.value();
    EXPECT_EQ(listings(), first);
    std::vector<std::string> names;
    listing->forEach([&](const platform::ListedEntry& e) {
        names.emplace_back(e.name);
        return true;
    });
    EXPECT_EQ(names, std::vector<std::string>{"after.lab"});
    EXPECT_FALSE(listing->inListingOrder());
}

// A deletion by a name without wildcards finds its files through the index of the kept listing;
// it deletes exactly what the wildcard match of every listed name would: the names spelt so in
// any case, also where the point of an empty extension stands or is left out.
TEST_F(KeptListings, ANameWithoutWildcardsDeletesWhatTheMatchOfEveryNameWould) {
    const std::vector<std::string> hostNames = {"a", "a.", "A.b", "a.B", "a.b.", "ab", "a..", ".a", "B.", "b.c"};
    const std::vector<std::string> patterns = {"a", "A.", "a.b", "A.B.", "a..", "ab.", "b", "B.C", "c"};
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(pattern);
        const fs::path dir = game() / ("p" + std::to_string(&pattern - patterns.data()));
        fs::create_directory(dir);
        std::vector<std::string> expected;
        for (const auto& name : hostNames) {
            writeFile(dir / name, "x");
            if (!name.starts_with('.') && platform::matchesWildcards(pattern, platform::dosSpelling(name)))
                expected.push_back(name);
        }
        const std::string dosDir = "\\P" + std::to_string(&pattern - patterns.data()) + "\\";
        dos().changeDirectory(dosDir);
        EXPECT_EQ(failureOf([&] { dos().openFile("nothing", OpenMode::input, 1); }), 53); // listed, kept
        const int failure = failureOf([&] { dos().deleteFiles(dosDir + pattern); });
        EXPECT_EQ(failure, expected.empty() ? 53 : 0);
        std::vector<std::string> deleted;
        for (const auto& name : hostNames)
            if (!fs::exists(dir / name)) deleted.push_back(name);
        EXPECT_EQ(deleted, expected);
    }
}

// The index of a listing answers as a walk through all its names does: a name spelt exactly as
// asked wins, else the first in byte order among those equal without regard to case, over names
// that differ only in case, in letters outside ASCII, in bytes that are no UTF-8, short and long
// (the longest a host allows), while names come and go and the index grows; and so do the first
// looks of a listing fresh from the same names, which walk through them before any index is built,
// or go through the index when it was asked for at once.
TEST(ListingIndex, AnswersAsAWalkThroughEveryNameDoes) {
    // Code page 437: e, E, e acute, E acute, u umlaut, U umlaut, sharp s, the house of 127.
    const std::string letters = "eE\x82\x90\x81\x9A\xE1\x7F~.";
    std::mt19937 random(23);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Names as a big directory has them, longer than one word of the hash, in random case.
    auto fileName = [&] {
        std::string name = "file" + std::to_string(pick(500)) + ".dat";
        for (char& c : name)
            if (pick(3) == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    };
    auto dosName = [&] {
        if (pick(3) == 0) return fileName();
        std::string name;
        const std::size_t length = pick(8) == 0 ? 63 + pick(3) : 1 + pick(4);
        for (std::size_t i = 0; i < length; ++i) name += letters[pick(letters.size())];
        return name;
    };
    platform::DirectoryListing listing;
    std::vector<std::string> names; // the live names in listing order
    auto hostName = [&] {
        if (pick(20) == 0) return std::string("\xFF") + platform::hostSpelling(dosName()); // no UTF-8
        if (pick(50) == 0) return std::string(255, 'e');
        return platform::hostSpelling(dosName());
    };
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 300; ++i) {
            const std::string name = hostName();
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            listing.add(name, i % 3 == 0 ? host::ListedKind::directory : host::ListedKind::regular);
            names.push_back(name);
        }
        for (int i = 0; i < 120 && !names.empty(); ++i) {
            const std::size_t at = pick(names.size());
            EXPECT_TRUE(listing.remove(names[at]));
            EXPECT_FALSE(listing.remove(names[at])) << "taken out twice";
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(at));
        }
        for (int i = 0; i < 300; ++i) {
            const std::string component = dosName();
            const auto walked = platform::matchHostName(names, component);
            const auto indexed = platform::matchHostName(listing, component);
            ASSERT_EQ(indexed.has_value(), walked.has_value()) << component;
            if (walked) {
                EXPECT_EQ(std::string(indexed->name), *walked) << component;
            }
            const std::string name = hostName();
            EXPECT_EQ(listing.holds(name), std::find(names.begin(), names.end(), name) != names.end());
        }
        {
            platform::DirectoryListing fresh;
            for (const auto& name : names) fresh.add(name, host::ListedKind::regular);
            if (round % 2 == 1) fresh.index(); // as before the start's file work: no walks
            std::vector<std::string> left = names;
            for (int i = 0; i < 3 && !left.empty(); ++i) {
                const std::string component = dosName();
                const auto walked = platform::matchHostName(left, component);
                const auto found = platform::matchHostName(fresh, component);
                ASSERT_EQ(found.has_value(), walked.has_value()) << component;
                if (walked) {
                    EXPECT_EQ(std::string(found->name), *walked) << component;
                }
                const std::size_t at = pick(left.size());
                EXPECT_TRUE(fresh.remove(left[at]));
                EXPECT_FALSE(fresh.holds(left[at])) << "walked to after it was taken out";
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        std::vector<std::string> inOrder;
        listing.forEach([&](const platform::ListedEntry& e) {
            inOrder.emplace_back(e.name);
            return true;
        });
        ASSERT_EQ(inOrder, names) << "round " << round;
        // The hidden names, which the look for a writer's leftovers walks through alone.
        std::vector<std::string> hidden, expectedHidden;
        listing.forEachHidden([&](const platform::ListedEntry& e) {
            hidden.emplace_back(e.name);
            return true;
        });
        std::copy_if(names.begin(), names.end(), std::back_inserter(expectedHidden),
                     [](const std::string& n) { return n.starts_with('.'); });
        ASSERT_EQ(hidden, expectedHidden) << "round " << round;
    }
    // The kinds stay with their names.
    listing.add("KIND.DIR", host::ListedKind::directory);
    listing.add("kind.lnk", host::ListedKind::unknown);
    EXPECT_EQ(platform::matchHostName(listing, "kind.dir")->kind, host::ListedKind::directory);
    EXPECT_EQ(listing.find("kind.lnk")->kind, host::ListedKind::unknown);
}

struct SettleCase {
    const char* what;
    std::int64_t modifiedNs, changedNs, nowNs;
    bool settled;
};

TEST(SettledAt, AListingIsTrustedOnlyPastTheStepOfTheFileTimes) {
    constexpr std::int64_t s = 1'000'000'000, ms = 1'000'000, step = 4 * ms;
    const std::vector<SettleCase> cases = {
        {"fine times, one clock step ago", 100 * s + 123'456'789, 100 * s + 123'456'789, 100 * s + 127'456'789, true},
        {"fine times, within the clock step", 100 * s + 123'456'789, 100 * s + 123'456'789, 100 * s + 127'456'788,
         false},
        {"the change time counts as well", 90 * s + 1, 100 * s + 123'456'789, 100 * s + 125'000'000, false},
        {"a time in the future", 100 * s + 123'456'789, 100 * s + 123'456'789, 99 * s, false},
        {"whole seconds: a step of two seconds", 100 * s, 100 * s, 101 * s + 900 * ms, false},
        {"whole seconds, two seconds ago", 100 * s, 100 * s, 102 * s, true},
        {"hundredths: a step of 10 ms", 100 * s + 120 * ms, 100 * s + 120 * ms, 100 * s + 129 * ms, false},
        {"hundredths, 10 ms ago", 100 * s + 120 * ms, 100 * s + 120 * ms, 100 * s + 130 * ms, true},
    };
    for (const auto& c : cases) {
        const host::DirectoryState state{{}, c.modifiedNs, c.changedNs};
        EXPECT_EQ(platform::settledAt(state, c.nowNs, step), c.settled) << c.what;
    }
}

} // namespace
