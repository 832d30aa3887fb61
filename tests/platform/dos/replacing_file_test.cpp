// The output side of the channels: the 512-byte buffer, the old file emptied only when the data
// reach the system, and the new file written beside it until closing.
#include "dos_fixture.h"

namespace {

namespace fs = std::filesystem;
using dostest::readFile;
using dostest::writeFile;
using platform::OpenMode;

class ReplacingFile : public dostest::GameDirectoryTest {};

TEST_F(ReplacingFile, OutputEmptiesAnExistingFileOnlyWhenItsDataReachTheSystem) {
    writeFile(game() / "DATA.LAB", std::string(1000, 'x'));
    dos().openFile("data.lab", OpenMode::output, 1);
    dos().writeBytes(1, std::string(34, 'y'));
    EXPECT_EQ(readFile(game() / "DATA.LAB").size(), 1000u); // still in the buffer
    dos().closeFile(1);
    EXPECT_EQ(readFile(game() / "DATA.LAB"), std::string(34, 'y'));
    EXPECT_FALSE(dos().isOpen(1));
}

TEST_F(ReplacingFile, OutputClosedWithoutDataLeavesAnEmptyFileInCapitals) {
    writeFile(game() / "old.lab", "old contents");
    dos().openFile("old.lab", OpenMode::output, 1);
    dos().closeFile(1);
    EXPECT_EQ(readFile(game() / "old.lab"), "");

    dos().openFile("Data\\..\\new.lab", OpenMode::output, 2);
    dos().closeFile(2);
    EXPECT_TRUE(fs::exists(game() / "NEW.LAB"));
    EXPECT_EQ(fs::file_size(game() / "NEW.LAB"), 0u);
}

// The new file an output channel writes, beside the one it replaces at closing.
fs::path newFileBeside(const fs::path& directory, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().starts_with("." + name + ".")) return entry.path();
    return {};
}

TEST_F(ReplacingFile, FullBlocksAreWrittenOutAsTheNextByteArrives) {
    dos().openFile("big.lab", OpenMode::output, 1);
    dos().writeBytes(1, std::string(512, 'a'));
    const fs::path written = newFileBeside(game(), "BIG.LAB");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(fs::file_size(written), 0u);
    dos().writeBytes(1, "b");
    EXPECT_EQ(fs::file_size(written), 512u);
    EXPECT_EQ(dos().fileLength(1), 513); // the buffer is written out first
    dos().writeBytes(1, "c");
    dos().closeFile(1);
    EXPECT_EQ(readFile(game() / "BIG.LAB"), std::string(512, 'a') + "bc");
}

} // namespace
