// The player's varnok.conf: the emulator setting, comments and blanks, and a warning for each
// line not understood; a missing file holds nothing, a FIFO or a folder there is never waited on.
#include "launcher/varnok_conf.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(VarnokConf, TakesTheEmulatorAndTheGameAndWarnsOfWhatItDoesNotKnow) {
    const auto conf = launcher::parseVarnokConf("# my emulator\n"
                                                "\n"
                                                "   emulator   =  io.github.dosbox-staging \r\n"
                                                "fullscreen = yes\n"
                                                "just words\n"
                                                "emulator=/opt/dosbox x/bin/dosbox-x\n"
                                                "game = D:\\Spiele\\Varnok",
                                                "varnok.conf");
    EXPECT_EQ(conf.emulator, "/opt/dosbox x/bin/dosbox-x"); // the last one holds
    EXPECT_EQ(conf.game, "D:\\Spiele\\Varnok");
    // An ASSERT, because the lines below index the warnings and would read past the end if there
    // were fewer.
    ASSERT_EQ(conf.warnings.size(), 2u);
    EXPECT_EQ(conf.warnings[0], "varnok: varnok.conf, line 4: the setting \"fullscreen\" is unknown and left out; "
                                "the known ones are \"emulator\" and \"game\".");
    EXPECT_EQ(conf.warnings[1], "varnok: varnok.conf, line 5: \"just words\" is no setting (key = value); it is "
                                "left out.");
    EXPECT_TRUE(launcher::parseVarnokConf("", "x").warnings.empty());
}

TEST(VarnokConf, IsReadOnlyFromAnOrdinaryFile) {
    testing_support::TempDir dir;
    EXPECT_TRUE(launcher::readVarnokConf(dir.path() / "missing.conf").warnings.empty());
    dir.write("varnok.conf", "emulator = dosbox-x\n");
    EXPECT_EQ(launcher::readVarnokConf(dir.path() / "varnok.conf").emulator, "dosbox-x");

    // Opening a FIFO for reading normally blocks until a writer opens it. No writer ever comes
    // here, so a reader that waited would hang the whole test run.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.conf").c_str(), 0600), 0);
    const auto fifo = launcher::readVarnokConf(dir.path() / "fifo.conf"); // returns at once
    EXPECT_TRUE(fifo.emulator.empty());
    ASSERT_EQ(fifo.warnings.size(), 1u);
    EXPECT_NE(fifo.warnings[0].find("fifo.conf cannot be read"), std::string::npos);

    std::filesystem::create_directory(dir.path() / "folder.conf");
    EXPECT_EQ(launcher::readVarnokConf(dir.path() / "folder.conf").warnings.size(), 1u);
    // 70 KiB of '#' would parse as one long comment without a warning, so the one expected here
    // can only come from refusing the file for its size.
    dir.write("big.conf", std::string(70 * 1024, '#'));
    EXPECT_EQ(launcher::readVarnokConf(dir.path() / "big.conf").warnings.size(), 1u);
}

// A settings file that is simply not there is no warning, whatever is missing on the way (the
// folder, or a plain file where the folder should be, or a link that leads nowhere); one that is
// there and cannot be read is.
TEST(VarnokConf, SaysNothingOfAnAbsentFileAndWarnsOfOneThatCannotBeRead) {
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    // Used below as if it were a folder, so the lookup fails because a part of the path is no
    // directory, which is a different error from a missing name but must be just as silent.
    dir.write("plain", "not a folder");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.conf");
    // A symbolic link may be created before its target exists, so the two links can point at each
    // other. Following either one then never reaches a file and fails with an error other than
    // "not found", which is why this case warns and the dangling link does not.
    fs::create_symlink(dir.path() / "loop-b.conf", dir.path() / "loop-a.conf");
    fs::create_symlink(dir.path() / "loop-a.conf", dir.path() / "loop-b.conf");
    fs::create_directory(dir.path() / "folder.conf");
    struct Case {
        const char* what;
        fs::path file;
        bool warns;
    };
    for (const Case& c : {Case{"no file", dir.path() / "varnok.conf", false},
                          Case{"no folder", dir.path() / "varnok" / "varnok.conf", false},
                          Case{"a plain file where the folder should be", dir.path() / "plain" / "varnok.conf", false},
                          Case{"a link that leads nowhere", dir.path() / "dangling.conf", false},
                          Case{"a loop of links", dir.path() / "loop-a.conf", true},
                          Case{"a folder", dir.path() / "folder.conf", true}}) {
        const auto conf = launcher::readVarnokConf(c.file);
        EXPECT_EQ(conf.warnings.size(), c.warns ? 1u : 0u) << c.what;
        // EXPECT_EQ does not end the test on failure, so the emptiness check keeps the index below
        // valid when the warning did not come.
        if (c.warns && !conf.warnings.empty()) {
            EXPECT_NE(conf.warnings[0].find("cannot be read"), std::string::npos) << c.what;
        }
    }
}

} // namespace

namespace {

// A value without a slash is a plain name and passes unchanged, as does an absolute path. Other
// relative paths are joined to the base and their dots resolved: "../../dosbox-x/dosbox-x" climbs
// from /home/p/.config/varnok by two folders to /home/p and gives /home/p/dosbox-x/dosbox-x.
TEST(EmulatorChoice, ARelativePathIsTakenFromItsBaseAndTildeFromTheHome) {
    struct Case {
        const char* value;
        const char* chosen;
    };
    const Case cases[] = {
        {"dosbox-x", "dosbox-x"},
        {"io.github.dosbox-staging", "io.github.dosbox-staging"},
        {"/opt/dosbox/dosbox", "/opt/dosbox/dosbox"},
        {"~/bin/dosbox", "/home/p/bin/dosbox"},
        {"./bin/dosbox", "/home/p/.config/varnok/bin/dosbox"},
        {"../../dosbox-x/dosbox-x", "/home/p/dosbox-x/dosbox-x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launcher::emulatorChoice(c.value, "/home/p/.config/varnok", "/home/p"), c.chosen) << c.value;
}

} // namespace
