// The search for the emulator: the order of DOSBox Staging, DOSBox-X and DOSBox, each on PATH,
// as a Flatpak app and as a Snap; a `dosbox` told apart by its version text, asked only when
// needed; and the player's choice, with nothing put in the place of a missing one.
#include "platform/emulator/emulator_search.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using platform::Emulator;
using platform::EmulatorInstallation;
using platform::EmulatorKind;

// A host with some emulators installed, recording what the search asked.
struct Host {
    std::map<std::string, fs::path> onPath; // program name -> its path
    std::set<std::string> exported;         // Flatpak apps in the export folders
    std::set<std::string> knownToFlatpak;   // apps `flatpak info` knows
    std::set<fs::path> programs;            // other executable files (Snap commands)
    std::string dosboxVersion = "DOSBox version 0.74-3, copyright 2002-2019 DOSBox Team.";
    // The counters are mutable because lookup() is const, as it must be for the const rows of the
    // parameterised test, and its lambdas count through that const object.
    mutable int versionQuestions = 0;
    mutable int flatpakInfos = 0;

    // Answers each question of the search from this Host's fields instead of the real machine. The
    // lambdas hold a pointer to the Host, so it must outlive the lookup; in return the counters
    // can be read from it after the search.
    platform::EmulatorLookup lookup() const {
        platform::EmulatorLookup l;
        l.onSearchPath = [this](std::string_view name) {
            const auto it = onPath.find(std::string(name));
            // An empty path says that the name is not on PATH.
            return it == onPath.end() ? fs::path{} : it->second;
        };
        // A program on PATH counts as executable too, so a row need not list it again under
        // programs.
        l.isProgram = [this](const fs::path& p) {
            if (programs.contains(p)) return true;
            for (const auto& [name, path] : onPath) {
                if (path == p) return true;
            }
            return false;
        };
        // Not counted, unlike flatpakKnows: looking at the export folders is the search's ordinary
        // way, and only the question to flatpak itself is held to a number.
        l.flatpakExported = [this](std::string_view id) { return exported.contains(std::string(id)); };
        l.flatpakKnows = [this](std::string_view id) {
            ++flatpakInfos;
            return knownToFlatpak.contains(std::string(id));
        };
        // Ignores which program is asked, so one Host can have only a single version text.
        l.versionText = [this](const fs::path&) {
            ++versionQuestions;
            return dosboxVersion;
        };
        // A program in this folder is treated as a Snap, even when PATH leads to it.
        l.snapDirectory = "/snap/bin";
        return l;
    }
};

// Used both as the path of "flatpak" on PATH and as the program of each expected app, so the two
// agree.
const fs::path flatpak = "/usr/bin/flatpak";
// Given by a program called dosbox, this text makes it EmulatorKind::staging with the version
// "0.82.0".
const std::string staging = "DOSBox Staging version 0.82.0";

// Leaves the version unset. Rows in which a program called dosbox is found wrap the result in
// asked() to add it.
Emulator native(EmulatorKind kind, fs::path program) {
    return {kind, EmulatorInstallation::native, std::move(program), {}};
}
// The program is flatpak and the id picks the app, so two apps differ only in id and kind.
Emulator app(EmulatorKind kind, std::string id) {
    return {kind, EmulatorInstallation::flatpak, flatpak, std::move(id)};
}
Emulator snap(EmulatorKind kind, fs::path program) {
    return {kind, EmulatorInstallation::snap, std::move(program), {}};
}
// A `dosbox` asked its version keeps it: it names DOSBox's settings file.
Emulator asked(Emulator emulator, std::string version) {
    emulator.version = std::move(version);
    return emulator;
}

struct SearchCase {
    std::string name;
    Host host;
    // Empty lets the search go by its order. Otherwise it is a program name such as "dosbox-x", a
    // path such as "/opt/s/dosbox", or a Flatpak app id.
    std::string choice;
    // Holds nullopt when nothing is installed and also when the chosen emulator is absent, even if
    // another is there: "dosbox-x" chosen on a host with only dosbox finds nothing.
    std::optional<Emulator> found;
};

std::ostream& operator<<(std::ostream& out, const SearchCase& c) { return out << c.name; }

class EmulatorSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(EmulatorSearch, TakesTheFirstInOrderOrTheChosenOne) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::findEmulator(c.choice, c.host.lookup()), c.found);
}

// Builds a Host in one expression for the table. A row that sets only the version must pass {} for
// the two sets before it. Apps known to flatpak alone have no parameter here and are set on the
// Host afterwards.
Host with(std::map<std::string, fs::path> onPath, std::set<std::string> exported = {}, std::set<fs::path> programs = {},
          std::string version = "DOSBox version 0.74-3") {
    Host h;
    h.onPath = std::move(onPath);
    h.exported = std::move(exported);
    h.programs = std::move(programs);
    h.dosboxVersion = std::move(version);
    return h;
}

// The emulator counts before the way it is installed: a Staging Flatpak is taken before a native
// DOSBox-X, and a Staging Snap before a native dosbox. Within one emulator the order is native,
// Flatpak, Snap. So /snap/bin/dosbox-staging, though found on PATH, waits for its turn as a Snap
// and the Flatpak wins. A chosen path into Flatpak's exports, whose file name is an app id,
// becomes that app, run through flatpak.
INSTANTIATE_TEST_SUITE_P(
    Hosts, EmulatorSearch,
    ::testing::Values(
        SearchCase{"NothingInstalled", with({}), "", std::nullopt},
        SearchCase{"DebiansDosbox", with({{"dosbox", "/usr/bin/dosbox"}}), "",
                   asked(native(EmulatorKind::dosbox, "/usr/bin/dosbox"), "0.74-3")},
        SearchCase{"StagingsOwnBuildCalledDosbox", with({{"dosbox", "/opt/staging/dosbox"}}, {}, {}, staging), "",
                   asked(native(EmulatorKind::staging, "/opt/staging/dosbox"), "0.82.0")},
        SearchCase{"StagingBeforeDosboxX",
                   with({{"dosbox-x", "/usr/bin/dosbox-x"}, {"dosbox-staging", "/usr/bin/dosbox-staging"}}), "",
                   native(EmulatorKind::staging, "/usr/bin/dosbox-staging")},
        SearchCase{"DosboxXBeforeDosbox", with({{"dosbox-x", "/usr/bin/dosbox-x"}, {"dosbox", "/usr/bin/dosbox"}}), "",
                   native(EmulatorKind::dosboxX, "/usr/bin/dosbox-x")},
        SearchCase{"AStagingDosboxBeforeDosboxX",
                   with({{"dosbox-x", "/usr/bin/dosbox-x"}, {"dosbox", "/usr/local/bin/dosbox"}}, {}, {}, staging), "",
                   asked(native(EmulatorKind::staging, "/usr/local/bin/dosbox"), "0.82.0")},
        SearchCase{"ANativeDosboxXBeforeAStagingFlatpak",
                   with({{"dosbox-x", "/usr/bin/dosbox-x"}, {"flatpak", flatpak}}, {"io.github.dosbox-staging"}), "",
                   app(EmulatorKind::staging, "io.github.dosbox-staging")},
        SearchCase{"AFlatpakBeforeASnapOfTheSameEmulator",
                   with({{"flatpak", flatpak}}, {"com.dosbox_x.DOSBox-X"}, {"/snap/bin/dosbox-x"}), "",
                   app(EmulatorKind::dosboxX, "com.dosbox_x.DOSBox-X")},
        SearchCase{"AFlatpakWithoutFlatpakOnPathIsPassedOver",
                   with({}, {"io.github.dosbox-staging"}, {"/snap/bin/dosbox-x"}), "",
                   snap(EmulatorKind::dosboxX, "/snap/bin/dosbox-x")},
        SearchCase{"ASnapCommandOnPathTakesItsTurnAsASnap",
                   with({{"dosbox-staging", "/snap/bin/dosbox-staging"}, {"flatpak", flatpak}},
                        {"io.github.dosbox-staging"}, {"/snap/bin/dosbox-staging"}),
                   "", app(EmulatorKind::staging, "io.github.dosbox-staging")},
        SearchCase{"ClassicDosboxAsFlatpak", with({{"flatpak", flatpak}}, {"com.dosbox.DOSBox"}), "",
                   app(EmulatorKind::dosbox, "com.dosbox.DOSBox")},
        SearchCase{"AStagingSnapBeforeANativeDosbox",
                   with({{"dosbox", "/usr/bin/dosbox"}}, {}, {"/snap/bin/dosbox-staging"}), "",
                   snap(EmulatorKind::staging, "/snap/bin/dosbox-staging")},
        // The player's choice.
        SearchCase{"ChosenByNameOverTheOrder",
                   with({{"dosbox-staging", "/usr/bin/dosbox-staging"}, {"dosbox", "/usr/bin/dosbox"}}), "dosbox",
                   asked(native(EmulatorKind::dosbox, "/usr/bin/dosbox"), "0.74-3")},
        SearchCase{"ChosenByPath", with({}, {}, {"/opt/dosbox-x/bin/dosbox-x"}), "/opt/dosbox-x/bin/dosbox-x",
                   native(EmulatorKind::dosboxX, "/opt/dosbox-x/bin/dosbox-x")},
        SearchCase{"ChosenByPathToAStagingCalledDosbox", with({}, {}, {"/opt/s/dosbox"}, staging), "/opt/s/dosbox",
                   asked(native(EmulatorKind::staging, "/opt/s/dosbox"), "0.82.0")},
        SearchCase{
            "ChosenAppOverANativeOne",
            with({{"dosbox-staging", "/usr/bin/dosbox-staging"}, {"flatpak", flatpak}}, {"com.dosbox_x.DOSBox-X"}),
            "com.dosbox_x.DOSBox-X", app(EmulatorKind::dosboxX, "com.dosbox_x.DOSBox-X")},
        SearchCase{"ChosenSnapByNameNotOnPath", with({}, {}, {"/snap/bin/dosbox-x"}), "dosbox-x",
                   snap(EmulatorKind::dosboxX, "/snap/bin/dosbox-x")},
        SearchCase{"ChosenFlatpakExportIsTheApp",
                   with({{"flatpak", flatpak}}, {}, {"/var/lib/flatpak/exports/bin/io.github.dosbox-staging"}),
                   "/var/lib/flatpak/exports/bin/io.github.dosbox-staging",
                   app(EmulatorKind::staging, "io.github.dosbox-staging")},
        SearchCase{"ChosenNameMissingIsNotReplaced", with({{"dosbox", "/usr/bin/dosbox"}}), "dosbox-x", std::nullopt},
        SearchCase{"ChosenPathMissingIsNotReplaced", with({{"dosbox", "/usr/bin/dosbox"}}), "/opt/dosbox-x",
                   std::nullopt},
        SearchCase{"ChosenAppMissingIsNotReplaced",
                   with({{"dosbox", "/usr/bin/dosbox"}, {"flatpak", flatpak}}, {"com.dosbox.DOSBox"}),
                   "io.github.dosbox-staging", std::nullopt}),
    [](const ::testing::TestParamInfo<SearchCase>& c) { return c.param.name; });

TEST(EmulatorSearchCost, ADosboxIsAskedItsVersionOnceAndOnlyWhenItCouldDecide) {
    Host onlyDosbox = with({{"dosbox", "/usr/bin/dosbox"}});
    platform::findEmulator("", onlyDosbox.lookup());
    // The answer matters twice: first to see whether this dosbox is a Staging build, which would
    // come before DOSBox-X, and later as the version of the DOSBox found. One question has to
    // serve both.
    EXPECT_EQ(onlyDosbox.versionQuestions, 1);

    Host stagingFirst = with({{"dosbox-staging", "/usr/bin/dosbox-staging"}, {"dosbox", "/usr/bin/dosbox"}});
    platform::findEmulator("", stagingFirst.lookup());
    // dosbox-staging is first in the order, so nothing that the dosbox beside it could answer
    // would change the result.
    EXPECT_EQ(stagingFirst.versionQuestions, 0);

    Host none = with({});
    platform::findEmulator("", none.lookup());
    EXPECT_EQ(none.versionQuestions, 0);
    EXPECT_EQ(none.flatpakInfos, 0); // the search looks at export folders only
}

TEST(EmulatorSearchCost, FlatpakIsAskedOnlyForAChosenAppOutsideTheExportFolders) {
    Host elsewhere = with({{"flatpak", flatpak}});
    // Known to flatpak but absent from exported, so only the question to flatpak can confirm it.
    elsewhere.knownToFlatpak = {"org.example.DosEmulator"};
    EXPECT_EQ(platform::findEmulator("org.example.DosEmulator", elsewhere.lookup()),
              app(EmulatorKind::dosbox, "org.example.DosEmulator"));
    EXPECT_EQ(elsewhere.flatpakInfos, 1);

    Host exported = with({{"flatpak", flatpak}}, {"io.github.dosbox-staging"});
    platform::findEmulator("io.github.dosbox-staging", exported.lookup());
    // The export folder has already settled that the app exists, so flatpak is not asked.
    EXPECT_EQ(exported.flatpakInfos, 0);
}

// The rule tells a chosen app from a chosen program name or path, which is why "dosbox-x" and
// "/usr/bin/dosbox" must fail it.
TEST(FlatpakAppId, IsAReverseDomainNameOfThreeOrMoreElements) {
    // A dash is accepted in the last element and an underscore in a middle one, as two of the real
    // ids need.
    for (const char* id : {"io.github.dosbox-staging", "com.dosbox_x.DOSBox-X", "com.dosbox.DOSBox", "a.b.c"})
        EXPECT_TRUE(platform::isFlatpakAppId(id)) << id;
    // Each breaks one rule or more: "com.dosbox" has only two elements, "a..b.c", ".a.b.c" and
    // "a.b.c." hold an empty one, and in "a.b.9c" one begins with a digit. A space, a semicolon or
    // a slash is not allowed anywhere, so "./dosbox.x.y" fails despite its dots.
    for (const char* id : {"dosbox", "dosbox-x", "/usr/bin/dosbox", "com.dosbox", "a..b.c", ".a.b.c", "a.b.c.",
                           "a.b.9c", "a.b c.d", "a.b;c.d", "", "./dosbox.x.y"})
        EXPECT_FALSE(platform::isFlatpakAppId(id)) << id;
}

} // namespace
