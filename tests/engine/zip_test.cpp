#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/backend/desktop/zip_extraction_thread.h"
#include "engine/backend/libzip_extractor.h"
#include "engine/event_loop.h"
#include "engine/files.h"
#include "engine/zip_extractor.h"
#include "engine/zip_writer.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// dir must be declared first, since the other two paths are built from it and members are
// initialized in order of declaration. The out folder is not created here, so a test can tell
// whether an extraction made it.
struct ZipFixture : ::testing::Test {
    test::TempDir dir;
    fs::path archive = dir / "package.zip";
    fs::path out = dir / "out";

    // A failed ASSERT leaves only this helper, not the test that called it.
    void write(const std::vector<ZipEntry>& entries) {
        std::string error;
        ASSERT_TRUE(writeZip(archive, entries, &error)) << error;
    }
};

TEST_F(ZipFixture, ExtractsFilesAndFoldersInArchiveOrder) {
    // The explicit length 5 keeps the zero byte at the end of the content; without it the string
    // would stop before that byte.
    write({{"news1/", ""},
           {"news1/index.xml", "<news/>"},
           {"news1/img/a.png", std::string("\x89PNG\0", 5)},
           {"top.txt", ""}});
    const ZipResult r = extractZipNow(archive, out);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.error.empty());
    // Folders are created but not reported: news1/ is an entry of the archive and is absent from
    // the list.
    EXPECT_EQ(r.files, (std::vector<std::string>{"news1/index.xml", "news1/img/a.png", "top.txt"}));
    EXPECT_EQ(Files::read(out / "news1" / "index.xml"), "<news/>");
    EXPECT_EQ(Files::read(out / "news1" / "img" / "a.png"), std::string("\x89PNG\0", 5));
    EXPECT_EQ(Files::read(out / "top.txt"), "");
}

TEST_F(ZipFixture, ExtractingAgainReplacesEarlierFiles) {
    write({{"p/index.xml", "old"}});
    ASSERT_TRUE(extractZipNow(archive, out).ok);
    write({{"p/index.xml", "new"}});
    ASSERT_TRUE(extractZipNow(archive, out).ok);
    EXPECT_EQ(Files::read(out / "p" / "index.xml"), "new");
}

TEST_F(ZipFixture, RefusesEntriesThatLeaveTheDestination) {
    const std::string absolute = (dir / "abs-evil.txt").string();
    const std::vector<ZipEntry> bad = {
        {absolute, "x"},
        {"../evil.txt", "x"},
        {"pkg/../../evil.txt", "x"},
        {"..", "x"},
        {"C:\\evil.txt", "x"},
        {"C:/evil.txt", "x"},
        {"\\evil.txt", "x"},
        {"pkg\\..\\..\\evil.txt", "x"},
        {"pkg/link", "../../evil.txt", true},
        {"pkg/abslink", absolute, true},
    };
    for (const ZipEntry& entry : bad) {
        // A harmless entry first: it must not be written either.
        write({{"pkg/ok.png", "fine"}, entry});
        const ZipResult r = extractZipNow(archive, out);
        EXPECT_FALSE(r.ok) << entry.name;
        EXPECT_NE(r.error.find("refused"), std::string::npos) << entry.name << ": " << r.error;
        EXPECT_TRUE(r.files.empty()) << entry.name;
        EXPECT_FALSE(fs::exists(out)) << entry.name;
        // A name like ../evil.txt would land here, beside the destination, so the archive must
        // still be the only thing in the folder.
        EXPECT_EQ(Files::list(dir.path()), std::vector<std::string>{"package.zip"}) << entry.name;
    }
}

TEST_F(ZipFixture, FailureHalfWayRemovesWhatWasWritten) {
    // The second entry needs a folder where the first one put a file.
    write({{"pkg/a", "file"}, {"pkg/a/b", "nested"}});
    // Both names are acceptable by themselves; the clash is between a file and a folder of the
    // same name.
    const ZipResult r = extractZipNow(archive, out);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(Files::list(out).empty());
}

TEST_F(ZipFixture, BrokenOrMissingArchiveIsAnError) {
    // The first four bytes are the signature of a real zip entry, so looking at the start of the
    // file is not enough to accept it.
    ASSERT_TRUE(Files::writeAtomic(archive, "PK\x03\x04 certainly not a zip"));
    const ZipResult broken = extractZipNow(archive, out);
    EXPECT_FALSE(broken.ok);
    EXPECT_FALSE(broken.error.empty());
    const ZipResult missing = extractZipNow(dir / "none.zip", out);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("none.zip"), std::string::npos) << missing.error;
}

TEST_F(ZipFixture, DamagedEntryDataIsAnErrorAndLeavesNothing) {
    std::string text;
    // Makes an entry of several thousand digits, so that its packed data reaches past the offset
    // damaged below.
    for (int i = 0; i < 2000; ++i) text += std::to_string(i * 7919 % 1000);
    write({{"p/index.xml", "<i/>"}, {"p/a.txt", text}});
    // The first match for the name is in the entry's local header, because the central directory
    // with its second copy comes at the end of a zip. Adding 7 steps over the name itself and 40
    // goes on into the data.
    auto bytes = Files::read(archive);
    ASSERT_TRUE(bytes);
    // Inside the second entry's data: past its local header and name.
    const std::size_t at = bytes->find("p/a.txt") + 7 + 40;
    ASSERT_LT(at, bytes->size());
    (*bytes)[at] = static_cast<char>((*bytes)[at] ^ 0x55);
    ASSERT_TRUE(Files::writeAtomic(archive, *bytes));

    // The first entry is intact, yet it must not remain on disk either.
    const ZipResult r = extractZipNow(archive, out);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(Files::list(out).empty());
}

TEST_F(ZipFixture, ArchiveInflatingFarBeyondItsSizeIsRefusedBeforeWriting) {
    // A few kilobytes that inflate to 64 MiB, after a harmless first entry.
    write({{"p/index.xml", "<i/>"}, {"p/zeros.png", std::string(64u << 20, '\0')}});
    // Makes sure that the zeros really shrank: below 1 MiB for 64 MiB of content is a ratio of
    // more than 64 to 1.
    ASSERT_LT(fs::file_size(archive), 1u << 20);
    const ZipResult r = extractZipNow(archive, out);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("size limit"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(out));

    // The cap on the whole content holds whatever the ratio allows.
    write({{"p/a.txt", std::string(4096, 'a')}});
    // 4096 bytes are over the cap of 1024. The same archive passes with the default limits below,
    // so the cap alone is the reason for the refusal.
    EXPECT_FALSE(extractZipNow(archive, out, ZipLimits{.maxTotalBytes = 1024}).ok);
    EXPECT_FALSE(fs::exists(out / "p" / "a.txt"));
    EXPECT_TRUE(extractZipNow(archive, out).ok);
}

TEST_F(ZipFixture, LinkAlreadyInTheDestinationIsNotFollowedOutOfIt) {
    const fs::path elsewhere = dir / "elsewhere";
    ASSERT_TRUE(Files::ensureDir(elsewhere));
    ASSERT_TRUE(Files::ensureDir(out));
    // The entry names are ordinary; it is the destination that leads away. p is a link to a folder
    // and top.txt a link to a file that does not exist yet, so writing through either would create
    // something in elsewhere.
    fs::create_directory_symlink(elsewhere, out / "p");
    fs::create_symlink(elsewhere / "victim.txt", out / "top.txt");
    for (const char* entry : {"p/a.png", "top.txt"}) {
        write({{entry, "x"}});
        const ZipResult r = extractZipNow(archive, out);
        EXPECT_FALSE(r.ok) << entry;
        EXPECT_NE(r.error.find("link"), std::string::npos) << r.error;
    }
    EXPECT_TRUE(Files::list(elsewhere).empty());
}

TEST_F(ZipFixture, AsyncCompletionArrivesOnTheLoopNeverInsideTheCall) {
    write({{"p/index.xml", "<i/>"}});
    VirtualClock clock;
    EventLoop loop(clock);
    std::vector<ZipResult> results;
    const auto loopThread = std::this_thread::get_id();
    ZipExtractor& zip = threadedZipExtractor();
    zip.extract(loop, archive, out, [&](const ZipResult& r) {
        EXPECT_EQ(std::this_thread::get_id(), loopThread) << "completions run on the loop";
        // A completion may start another extraction from inside the loop's pollers.
        if (results.empty()) {
            zip.extract(loop, archive, dir / "again",
                        [&](const ZipResult& again) { results.push_back(again); }, {});
        }
        results.push_back(r);
    }, {});
    EXPECT_TRUE(results.empty());
    loop.settleTransfers();  // waits for the worker, as for a network transfer
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[1].ok);
    EXPECT_TRUE(results[0].ok);
    EXPECT_EQ(results[0].files, std::vector<std::string>{"p/index.xml"});
}

TEST_F(ZipFixture, MoreEntriesThanTheLimitAreRefusedBeforeAnyIsWritten) {
    write({{"p/", ""}, {"p/a", "a"}, {"p/b", "b"}});
    ZipLimits limits;
    // The folder entry counts too: p/, p/a and p/b make 3, one over this limit. A limit of 3 lets
    // the same archive through, so the limit itself is still allowed.
    limits.maxEntries = 2;
    const ZipResult r = extractZipNow(archive, out, limits);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "refused archive: it holds more than 2 entries");
    EXPECT_FALSE(fs::exists(out));
    limits.maxEntries = 3;
    EXPECT_TRUE(extractZipNow(archive, out, limits).ok);
}

std::string deepName(std::size_t parts) {
    std::string name = "news1";
    for (std::size_t i = 1; i + 1 < parts; ++i) name += "/d";
    return name + "/f";
}

TEST_F(ZipFixture, NamesBeyondTheDepthOrLengthCapAreRefusedFromTheListing) {
    ZipLimits limits;
    limits.maxDepth = 8;
    limits.maxNameBytes = 256;
    struct Case {
        std::string name;
        bool ok;
        std::string why;
    };
    const std::vector<Case> cases = {
        {deepName(8), true, ""},
        {deepName(9), false, "more than 8 folders deep"},
        {deepName(32000), false, "name longer than 256 bytes"},
        {"p/" + std::string(254, 'n'), true, ""},
        {"p/" + std::string(255, 'n'), false, "name longer than 256 bytes"},
    };
    for (const Case& c : cases) {
        // A harmless entry first: nothing is written when the second is refused.
        write({{"p/ok.png", "fine"}, {c.name, "x"}});
        fs::remove_all(out);
        const ZipResult r = extractZipNow(archive, out, limits);
        EXPECT_EQ(r.ok, c.ok) << c.name.size() << ": " << r.error;
        if (c.ok) {
            EXPECT_EQ(Files::read(out / c.name), "x");
            continue;
        }
        EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
        EXPECT_FALSE(fs::exists(out)) << c.name.size();
        EXPECT_LT(r.error.size(), 200u) << "the name is quoted cut short";
    }
}

TEST_F(ZipFixture, DeepFoldersAreMadeAndUndoneWithoutRecursing) {
    // Within a generous cap the folders are made one part at a time; a failure
    // further on removes them all.
    ZipLimits limits;
    limits.maxDepth = 600;
    limits.maxNameBytes = 2000;
    write({{deepName(500), "deep"}, {"p/a", "file"}, {"p/a/b", "nested"}});
    const ZipResult r = extractZipNow(archive, out, limits);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(fs::exists(out));
    write({{deepName(500), "deep"}});
    ASSERT_TRUE(extractZipNow(archive, out, limits).ok);
    EXPECT_EQ(Files::read(out / deepName(500)), "deep");
}

TEST_F(ZipFixture, TheFileCapCountsFilesWhetherOrNotTheFolderHasAnEntry) {
    ZipLimits limits;
    limits.maxFiles = 2;
    limits.maxEntries = 3;
    struct Case {
        std::vector<ZipEntry> entries;
        bool ok;
    };
    const std::vector<Case> cases = {
        {{{"p/", ""}, {"p/a", "a"}, {"p/b", "b"}}, true},
        {{{"p/a", "a"}, {"p/b", "b"}}, true},
        {{{"p/a", "a"}, {"p/b", "b"}, {"p/c", "c"}}, false},
    };
    for (const Case& c : cases) {
        write(c.entries);
        fs::remove_all(out);
        const ZipResult r = extractZipNow(archive, out, limits);
        EXPECT_EQ(r.ok, c.ok) << c.entries.size() << " entries: " << r.error;
        if (!c.ok) {
            EXPECT_EQ(r.error, "refused archive: it holds more than 2 files");
        }
    }
}

}  // namespace
}  // namespace dv
