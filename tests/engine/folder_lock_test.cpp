/*
 * Claims a folder through a lock file and checks when the claim is refused. A second claim fails
 * while the first is held, and so does a claim where something other than a regular file occupies
 * the lock's path. A refusal is a null pointer with a reason written to the caller's string.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "engine/files.h"
#include "engine/folder_lock.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

TEST(FolderLock, ARegularFileHoldsTheFolderForOneClaimAtATime) {
    test::TempDir dir;
    std::string why;
    // The result is kept in a variable because the second claim below is made while this one is
    // still alive.
    const auto first = FolderLock::acquire(dir.path(), &why);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(fs::is_regular_file(dir / FolderLock::kFileName));
    // Both claims come from the same process, so the lock has to hold within one process and not
    // just between two.
    EXPECT_EQ(FolderLock::acquire(dir.path(), &why), nullptr);
    EXPECT_NE(why.find("in use by another running copy"), std::string::npos) << why;
}

// Anything but a regular file at the lock's path gives no lock worth the name, so no
// copy takes the folder; what the link points at is left alone.
TEST(FolderLock, AnythingButARegularFileAtTheLockPathStopsTheCopy) {
    struct Case {
        const char* name;
        // Puts the obstacle at lock; outside is a path beyond the claimed folder for a link to
        // point at.
        std::function<void(const fs::path& lock, const fs::path& outside)> make;
    };
    const Case cases[] = {
        {"link to a file", [](const fs::path& lock, const fs::path& outside) {
             Files::writeAtomic(outside, "keep");
             fs::create_symlink(outside, lock);
         }},
        {"dangling link", [](const fs::path& lock, const fs::path& outside) {
             fs::create_symlink(outside, lock);
         }},
        {"folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
        {"pipe", [](const fs::path& lock, const fs::path&) { ::mkfifo(lock.c_str(), 0644); }},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps one obstacle from being in the way of the next.
        test::TempDir dir;
        const fs::path data = dir / "data";
        fs::create_directory(data);
        c.make(data / FolderLock::kFileName, dir / "elsewhere");
        std::string why;
        EXPECT_EQ(FolderLock::acquire(data, &why), nullptr) << c.name;
        EXPECT_NE(why.find("in use by another running copy of the game"), std::string::npos)
            << c.name << ": " << why;
        EXPECT_NE(why.find("dustvale.lock is not a regular file"), std::string::npos) << why;
        // Only the first case creates this file. For the dangling link the check still has a use:
        // a claim that created the target through the link would make it exist without the
        // expected content.
        if (fs::exists(dir / "elsewhere")) {
            EXPECT_EQ(Files::read(dir / "elsewhere"), "keep");
        }
    }
}

}  // namespace
}  // namespace dv
