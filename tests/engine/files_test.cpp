/*
 * Exercises the file helpers on a real file system: default folders, atomic writing, reading,
 * removing, renaming, listing and copying. Each test gets its own temporary folder, and many list
 * it afterwards to prove that nothing was left behind. Failures are provoked with real obstacles,
 * such as a size limit, a folder in the way or a device, and must come back as false or nullopt
 * with the existing content untouched.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/files.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// Sets (or unsets, for nullopt) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The value is copied into a string because the pointer from getenv() may become invalid
        // once setenv() changes the variable.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // A variable that was unset before is unset again, not left empty, since the two are different
    // states.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(FilesDefaults, FollowXdgVariablesWithHomeFallback) {
    struct Case {
        std::optional<std::string> xdgData, xdgCache;
        std::string documents, caches;
    };
    const Case cases[] = {
        {"/x/data", "/x/cache", "/x/data/dustvale", "/x/cache/dustvale"},
        {std::nullopt, std::nullopt, "/home/ann/.local/share/dustvale", "/home/ann/.cache/dustvale"},
        // Empty and relative values are invalid and ignored, as XDG prescribes.
        {"", "", "/home/ann/.local/share/dustvale", "/home/ann/.cache/dustvale"},
        {"rel/data", "rel/cache", "/home/ann/.local/share/dustvale", "/home/ann/.cache/dustvale"},
    };
    // HOME is replaced too, so that the fallback paths do not depend on who runs the test.
    const ScopedEnv home("HOME", "/home/ann");
    for (const Case& c : cases) {
        // These live for one pass of the loop, so each case starts from the original environment.
        const ScopedEnv data("XDG_DATA_HOME", c.xdgData);
        const ScopedEnv cache("XDG_CACHE_HOME", c.xdgCache);
        EXPECT_EQ(Files::defaultDocumentsDir(), fs::path(c.documents)) << c.xdgData.value_or("unset");
        EXPECT_EQ(Files::defaultCachesDir(), fs::path(c.caches)) << c.xdgCache.value_or("unset");
    }
}

struct FilesFixture : ::testing::Test {
    test::TempDir dir;
    // This is built from dir, so it has to be declared after it.
    fs::path save = dir / "save.txt";
};

TEST_F(FilesFixture, WriteAtomicReplacesContentAndLeavesNoTemporary) {
    // A NUL, a CR LF pair and a byte that is not valid UTF-8 would each be damaged by text
    // handling. The length of 6 is needed because the NUL would end a plain literal.
    const std::string binary("a\0b\r\n\xff", 6);
    ASSERT_TRUE(Files::writeAtomic(save, "old"));
    ASSERT_TRUE(Files::writeAtomic(save, binary));
    EXPECT_EQ(Files::read(save), binary);
    EXPECT_EQ(Files::list(dir.path()), std::vector<std::string>{"save.txt"});
}

TEST_F(FilesFixture, FailedWriteKeepsOldContentAndRemovesTemporary) {
    ASSERT_TRUE(Files::writeAtomic(save, "old content"));
    // Starts as true, so that the false expected below can only come from the write.
    bool written = true;
    {
        // The limit is lower than the 100000 bytes to be written, so the write breaks off partway.
        // The inner block ends the limit before the checks, which may need to write output
        // themselves.
        const test::FileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.applied());
        written = Files::writeAtomic(save, std::string(100000, 'x'));
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(Files::read(save), "old content");
    EXPECT_EQ(Files::list(dir.path()), std::vector<std::string>{"save.txt"});
}

TEST_F(FilesFixture, WriteThatCannotReplaceTargetFailsCleanly) {
    // The target is a folder with content: the final rename must fail.
    ASSERT_TRUE(Files::ensureDir(dir / "busy"));
    ASSERT_TRUE(Files::writeAtomic(dir / "busy" / "inner.txt", "x"));
    EXPECT_FALSE(Files::writeAtomic(dir / "busy", "new"));
    EXPECT_EQ(Files::read(dir / "busy" / "inner.txt"), "x");
    // The failed rename must also clean up its temporary, so the folder is the only entry left.
    EXPECT_EQ(Files::list(dir.path()), std::vector<std::string>{"busy"});

    // The parent is a file: nothing can be created at all.
    ASSERT_TRUE(Files::writeAtomic(save, "keep"));
    EXPECT_FALSE(Files::writeAtomic(save / "child.txt", "new"));
    EXPECT_EQ(Files::read(save), "keep");
}

TEST_F(FilesFixture, WriteNeverReplacesOrRemovesADevice) {
    // Through a link, as a script or a setting could name one.
    fs::create_symlink("/dev/full", dir / "picture.png");
    EXPECT_FALSE(Files::writeAtomic(dir / "picture.png", "x"));
    // The link itself must survive too: renaming a new file over it would have replaced it with a
    // regular file.
    EXPECT_TRUE(fs::is_symlink(dir / "picture.png"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(Files::list(dir.path()), std::vector<std::string>{"picture.png"});
}

TEST_F(FilesFixture, ReadGivesNothingForMissingFilesAndFolders) {
    EXPECT_EQ(Files::read(dir / "missing"), std::nullopt);
    EXPECT_EQ(Files::read(dir.path()), std::nullopt);
    ASSERT_TRUE(Files::writeAtomic(save, ""));
    // Callers can tell an empty file from a missing one, because the first gives an empty string
    // and the second nullopt.
    EXPECT_EQ(Files::read(save), "");  // empty is not missing
}

TEST_F(FilesFixture, RemoveTakesFilesAndWholeFolders) {
    ASSERT_TRUE(Files::ensureDir(dir / "pkg" / "sub"));
    ASSERT_TRUE(Files::writeAtomic(dir / "pkg" / "sub" / "a.png", "a"));
    ASSERT_TRUE(Files::writeAtomic(save, "s"));
    EXPECT_TRUE(Files::remove(save));
    EXPECT_TRUE(Files::remove(dir / "pkg"));
    EXPECT_TRUE(Files::list(dir.path()).empty());
    // The result tells whether something was removed, so a second call on the same path gives
    // false.
    EXPECT_FALSE(Files::remove(dir / "pkg"));  // nothing left to remove
}

TEST_F(FilesFixture, RenameMovesAndReportsMissingSource) {
    ASSERT_TRUE(Files::writeAtomic(save, "s"));
    EXPECT_TRUE(Files::rename(save, dir / "moved.txt"));
    EXPECT_EQ(Files::read(dir / "moved.txt"), "s");
    // The first rename took the source away, so this one has nothing to move.
    EXPECT_FALSE(Files::rename(save, dir / "again.txt"));
}

TEST_F(FilesFixture, ListIsSortedAndEmptyForMissingFolder) {
    for (const char* name : {"b.png", "a.xml", "C.txt", "10", "9"})
        ASSERT_TRUE(Files::writeAtomic(dir / name, ""));
    ASSERT_TRUE(Files::ensureDir(dir / "folder"));
    // Names are ordered by character code, not by number or alphabet: 10 comes before 9, and the
    // capital C before the small a. Folders are listed along with files.
    EXPECT_EQ(Files::list(dir.path()),
              (std::vector<std::string>{"10", "9", "C.txt", "a.xml", "b.png", "folder"}));
    // A missing folder gives an empty list, so the result alone cannot tell it from an empty one.
    EXPECT_TRUE(Files::list(dir / "missing").empty());
}

TEST_F(FilesFixture, EnsureDirMakesParentsAndRefusesFiles) {
    EXPECT_TRUE(Files::ensureDir(dir / "a" / "b" / "c"));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
    EXPECT_TRUE(Files::ensureDir(dir / "a"));  // already there
    ASSERT_TRUE(Files::writeAtomic(save, ""));
    // A file of that name does not count as already there, since nothing could be put inside it.
    EXPECT_FALSE(Files::ensureDir(save));
}

TEST_F(FilesFixture, RegularFileSizeOnlyForRegularFiles) {
    ASSERT_TRUE(Files::writeAtomic(save, "12345"));
    ASSERT_TRUE(Files::ensureDir(dir / "folder"));
    EXPECT_EQ(Files::regularFileSize(save), 5u);
    EXPECT_EQ(Files::regularFileSize(dir / "folder"), std::nullopt);
    EXPECT_EQ(Files::regularFileSize(dir / "missing"), std::nullopt);
    // The device exists and can be opened, but has no meaningful size, so it is treated like a
    // missing file.
    EXPECT_EQ(Files::regularFileSize("/dev/null"), std::nullopt);
    EXPECT_TRUE(Files::canRead(save));
    EXPECT_FALSE(Files::canRead(dir / "missing"));
}

TEST_F(FilesFixture, CopyKeepsTheSourceAndFailsWithoutAPlaceToGo) {
    ASSERT_TRUE(Files::writeAtomic(save, "s"));
    EXPECT_TRUE(Files::copy(save, dir / "copy.txt"));
    EXPECT_EQ(Files::read(dir / "copy.txt"), "s");
    EXPECT_EQ(Files::read(save), "s");
    // Missing parent folders are not created for the copy.
    EXPECT_FALSE(Files::copy(save, dir / "no" / "such" / "folder.txt"));
    EXPECT_FALSE(Files::copy(dir / "missing", dir / "other.txt"));
    // A failed copy must not leave an empty target, which a later reader would take for a real
    // file.
    EXPECT_FALSE(fs::exists(dir / "other.txt"));
}

}  // namespace
}  // namespace dv
