// The Windows host's file calls where Windows differs from POSIX: a new file is hidden until it
// takes the old one's place and then has the old one's attributes, the read-only attribute is
// DOS's, a read at a place leaves the file's place alone, and names come as UTF-8.
#include "platform/host/directories.h"
#include "platform/host/files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

namespace {

namespace host = platform::host;
using testing_support::TempDir;

// A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, so a check that a bit is
// clear also fails when the file is absent.
DWORD attributesOf(const std::filesystem::path& path) { return ::GetFileAttributesW(path.c_str()); }

TEST(WindowsFiles, ANewFileIsHiddenUntilItTakesThePlaceOfTheOldOneWhoseAttributesItKeeps) {
    TempDir dir;
    dir.write("data.lab", "old");
    ::SetFileAttributesW((dir.path() / "data.lab").c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM);
    auto created = host::createExclusive(dir.path() / "data.new", std::nullopt);
    ASSERT_FALSE(created.failed()) << created.error().text();
    EXPECT_NE(attributesOf(dir.path() / "data.new") & FILE_ATTRIBUTE_HIDDEN, 0u);
    ASSERT_FALSE(host::writeSome(created.value(), "new", 3).failed());
    ASSERT_FALSE(host::flushToDisk(created.value()).failed());
    // The handle is closed before the rename, because Windows refuses to move a file that is still
    // open unless it was opened with delete sharing.
    ASSERT_FALSE(created.value().close().failed());
    ASSERT_FALSE(host::renameOver(dir.path() / "data.new", dir.path() / "data.lab").failed());
    EXPECT_EQ(dir.read("data.lab"), "new");
    // The archive bit is left out of the mask, since Windows sets it by itself on written files.
    // The old file had 0x20 | 0x04; masked with 0x02 | 0x04, only 0x04 may remain: system carried
    // over, hidden gone.
    EXPECT_EQ(attributesOf(dir.path() / "data.lab") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              static_cast<DWORD>(FILE_ATTRIBUTE_SYSTEM));

    // With nothing in its place, the new file is shown.
    auto fresh = host::createExclusive(dir.path() / "other.new", std::nullopt);
    ASSERT_FALSE(fresh.failed());
    ASSERT_FALSE(fresh.value().close().failed());
    ASSERT_FALSE(host::renameOver(dir.path() / "other.new", dir.path() / "other.lab").failed());
    EXPECT_EQ(attributesOf(dir.path() / "other.lab") & FILE_ATTRIBUTE_HIDDEN, 0u);
    // The rename above has put a file here, so an exclusive create must refuse the name rather
    // than empty the file.
    EXPECT_TRUE(host::createExclusive(dir.path() / "other.lab", std::nullopt).failedWith(host::HostCondition::exists));
}

// The attribute is set back to normal at the end, as Windows refuses a plain delete of a file that
// still carries it.
TEST(WindowsFiles, TheReadOnlyAttributeRefusesWritesAndRemoval) {
    TempDir dir;
    dir.write("fixed.lab", "x");
    ::SetFileAttributesW((dir.path() / "fixed.lab").c_str(), FILE_ATTRIBUTE_READONLY);
    // The refusal has to come from the open itself, not from a later write.
    EXPECT_TRUE(host::openExisting(dir.path() / "fixed.lab", host::Access::write)
                    .failedWith(host::HostCondition::accessDenied));
    EXPECT_TRUE(host::removeFile(dir.path() / "fixed.lab").failedWith(host::HostCondition::accessDenied));
    const auto status = host::entryAt(dir.path() / "fixed.lab");
    ASSERT_FALSE(status.failed());
    EXPECT_TRUE(status->isReadOnly);
    const auto read = host::openExisting(dir.path() / "fixed.lab", host::Access::read);
    ASSERT_FALSE(read.failed());
    EXPECT_TRUE(read->facts.isPlain);
    EXPECT_EQ(read->facts.size, 1);
    ::SetFileAttributesW((dir.path() / "fixed.lab").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, AReadAtAPlaceLeavesTheFilesPlaceAndDevicesAreNoPlainFiles) {
    TempDir dir;
    dir.write("bytes", "0123456789");
    const auto opened = host::openExisting(dir.path() / "bytes", host::Access::read);
    ASSERT_FALSE(opened.failed());
    char buffer[4] = {};
    ASSERT_EQ(host::readSome(opened->descriptor, buffer, 2).value(), 2u);
    // The first read left the place at 2. This one names offset 6, and ReadFile with an offset
    // moves the pointer of a synchronous handle, so the place has to survive that.
    ASSERT_EQ(host::readSome(opened->descriptor, buffer, 4, 6).value(), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // Reading goes on at 2 and gives "23"; had the place followed the read at 6, it would be 10
    // and nothing would be left.
    ASSERT_EQ(host::readSome(opened->descriptor, buffer, 2).value(), 2u);
    EXPECT_EQ(std::string(buffer, 2), "23");
    // Offset 10 is the file's size. Windows can report this as an end-of-file error, but callers
    // must see a success with zero bytes.
    EXPECT_EQ(host::readSome(opened->descriptor, buffer, 4, 10).value(), 0u) << "the end reads as nothing";

    EXPECT_TRUE(host::isSpecialFile("NUL"));
    EXPECT_FALSE(host::isSpecialFile(dir.path() / "bytes"));
}

TEST(WindowsFiles, ListingsGiveNamesAsUtf8AndMissingPathsAreNotFound) {
    TempDir dir;
    dir.write("M\xc3\xbcnze1.lab", "");
    std::filesystem::create_directory(dir.path() / "Data");
    // A set makes the check independent of the order of the listing, and the exact comparison also
    // rules out "." and "..".
    std::set<std::string> names;
    ASSERT_FALSE(host::listDirectory(dir.path(), [&](std::string_view name, host::ListedKind kind) {
                     names.insert(std::string(name) + (kind == host::ListedKind::directory ? "/" : ""));
                 }).failed());
    EXPECT_EQ(names, (std::set<std::string>{"M\xc3\xbcnze1.lab", "Data/"}));
    EXPECT_TRUE(host::lookAt(dir.path() / "nope").failedWith(host::HostCondition::notFound));
    // Windows has separate errors for a missing file and a missing folder on the way to it; both
    // must come out as notFound.
    EXPECT_TRUE(host::lookAt(dir.path() / "nope" / "deeper").failedWith(host::HostCondition::notFound));
    EXPECT_TRUE(host::probeDirectory(dir.path() / "M\xc3\xbcnze1.lab").failedWith(host::HostCondition::notADirectory));
    const auto state = host::directoryState(dir.path());
    ASSERT_FALSE(state.failed());
    // The identity is reached by two calls, and both must agree for the same folder.
    EXPECT_EQ(state->identity, host::identityAt(dir.path()));
}

} // namespace
