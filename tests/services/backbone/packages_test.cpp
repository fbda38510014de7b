/*
 * Runs the fetching, checking, unpacking and deleting of packages against an HTTP server on the
 * loopback address and temporary folders. Bench ties these together: a test sets the archive or
 * the reply, calls fetch, which runs the platform until the callbacks have reported, and then
 * inspects storage, log and requests. A downloaded archive is removed only some time after the
 * fetch, so tests that expect clean storage wait first. One test uses a platform without the real
 * network, to read the size limit passed to the download.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/zip_writer.h"
#include "services/backbone/keys.h"
#include "services/backbone/package_index.h"
#include "support/backbone_platform.h"
#include "support/loopback_http_server.h"
#include "tools/publish/hostile_packages.h"

namespace dv::backbone {
namespace {

namespace fs = std::filesystem;
using test::LoopbackHttpServer;

// Names exactly the two pictures that package() supplies. The failure cases below leave out or add
// files relative to this list.
const char* kIndex = "<news><item><img>a.png</img><title>t</title></item>"
                     "<item><img>b.png</img></item></news>";

std::string zipBytes(const std::vector<ZipEntry>& entries, const fs::path& scratch) {
    EXPECT_TRUE(writeZip(scratch, entries));
    return Files::read(scratch).value_or("");
}

// The last field of an entry is true for a link, as in the link case further down; these are all
// plain entries.
std::vector<ZipEntry> package(const std::string& id) {
    return {{id + "/", "", false},
            {id + "/index.xml", kIndex, false},
            {id + "/a.png", "picture a", false},
            {id + "/b.png", "picture b", false}};
}

// Lists rather than single values, so a callback that fires twice, or a success followed by a
// failure, shows up in the comparison.
struct Outcome {
    std::vector<std::string> successes;
    std::vector<std::pair<std::string, std::string>> failures;  // (message, id)
};

// A backbone on libcurl and a loopback server that serves `archive` as the package
// `servedId`, or answers every request with `reply` when that is set.
struct Bench {
    // The handler reads reply, servedId and archive at the time of each request, so a test can
    // change them between two fetches on the same Bench. It captures this, so a Bench must not be
    // moved.
    Bench()
        : server([this](const LoopbackHttpServer::Request& r) {
              if (reply) return *reply;
              if (r.path != "/backbone/zippackages/" + servedId + ".zip") return LoopbackHttpServer::Reply{404, "no"};
              return LoopbackHttpServer::Reply{200, archive};
          }) {}

    // The callbacks hold a reference to the local out, so the run below has to bring the fetch to
    // its end before out is returned. It does not reach the delayed removal of the archive, which
    // takes a further wait.
    Outcome fetch(const std::string& id, const std::string& key) {
        Outcome out;
        backbone->getNewsOrCarouselContents(
            info, id, key, [&out](const std::string& got) { out.successes.push_back(got); },
            [&out](const std::string& m, const std::string& got) { out.failures.emplace_back(m, got); });
        p.run();
        return out;
    }
    std::string keyOf(const std::string& bytes) {
        return generateDataKey(bytes, test::testDataRecipe(), p.log);
    }
    std::string serverUrl() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/backbone/"; }
    // A port on which nothing listens any more.
    static int closedPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port asks the system to pick a free one, and getsockname then reads back
        // which it was, in network byte order.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
        ::close(fd);  // bound but never listening: connections are refused
        return ntohs(addr.sin_port);
    }
    // A backbone with other settings on the same platform.
    void rebuild(const std::function<void(BackboneSettings&)>& change) {
        // Starts from fresh settings, so the changes of an earlier rebuild are not carried over.
        // The platform and the server stay the same, and with them the log and the recorded
        // requests.
        BackboneSettings s = p.settings(serverUrl());
        change(s);
        backbone = std::make_unique<Backbone>(p.platform, s);
    }

    // The order of these members is needed: archive is written into scratch, the server's handler
    // reads the members above it, and the backbone needs both the platform and the server's port.
    // Destruction runs backwards, so the backbone goes first.
    test::BackbonePlatform p{/*realNetwork=*/true};
    test::TempDir scratch;
    std::string servedId = "n1";
    std::string archive = zipBytes(package("n1"), scratch / "n1.zip");
    std::optional<LoopbackHttpServer::Reply> reply;
    LoopbackHttpServer server;
    std::unique_ptr<Backbone> backbone = p.makeBackbone(serverUrl());
    BackboneInfo info;
    std::string key;  // set by a case that needs a key other than the archive's
};

TEST(Packages, FetchedPackageIsUnpackedAndItsArchiveGoesSoonAfter) {
    Bench b;
    const Outcome out = b.fetch("n1", b.keyOf(b.archive));
    EXPECT_EQ(out.successes, std::vector<std::string>{"n1"});
    EXPECT_TRUE(out.failures.empty());
    const fs::path docs = b.p.files.documentsDir();
    EXPECT_EQ(Files::list(docs / "n1"), (std::vector<std::string>{"a.png", "b.png", "index.xml"}));
    EXPECT_TRUE(b.backbone->validateNewsOrCarouselContents("n1"));
    EXPECT_TRUE(fs::exists(docs / "server_n1.zip"));
    // The archive has to be there at 99 and gone at 100, which pins the delay exactly instead of
    // only setting an upper bound.
    b.p.wait(99);
    EXPECT_TRUE(fs::exists(docs / "server_n1.zip"));
    b.p.wait(1);
    EXPECT_EQ(b.p.storageEntries(), std::vector<std::string>{"n1"});
    EXPECT_TRUE(b.p.logged("BACKBONE: Downloading n1 from server..."));
    EXPECT_TRUE(b.p.logged("BACKBONE: It took approx 0 seconds to download n1"));
    EXPECT_EQ(b.server.requests().at(0).path, "/backbone/zippackages/n1.zip");
}

TEST(Packages, EveryFailureLeavesNothingBehind) {
    // An empty arrange leaves the good archive in place, so that such a row tests its key alone.
    struct Case {
        std::string name;
        std::function<void(Bench&)> arrange;
        std::string key;  // "" = the served archive's own key
        std::string message;
    };
    // The four messages tell how far a fetch got: no complete download, a key that does not fit,
    // an archive that was refused, or unpacked content that failed its check. A row's message
    // therefore also proves that the earlier stages were passed.
    const std::string openFailed = "I cannot open the zip file - file OPEN failed.";
    const std::string badKey = "invalid data key provided.";
    const std::string unzip = "Unzip failed.";
    const std::string invalid = "the file was unzippped but the content was invalid.";
    // Returns a function holding its own copy of the list, because the archive can be built only
    // once the row's Bench exists. The key is computed from that archive afterwards, so a
    // malformed package gets past the key check and reaches the unpacking.
    const auto entries = [](std::vector<ZipEntry> list) {
        return [list](Bench& b) { b.archive = zipBytes(list, b.scratch / "x.zip"); };
    };
    const auto answer = [](LoopbackHttpServer::Reply r) { return [r](Bench& b) { b.reply = r; }; };
    const auto hostile = [](publish::Fault fault) {
        LoopbackHttpServer::Reply r{200, ""};
        r.fault = fault;
        r.hugeBytes = 1ull << 40;
        return [r](Bench& b) { b.reply = r; };
    };
    LoopbackHttpServer::Reply redirect{302, ""};
    redirect.headers["Location"] = "http://publisher.example/elsewhere/n1.zip";
    // In the rows that lower a cap the served package is a good one and only the limit changes:
    // the index has two items against a cap of 1, the archive four entries against a cap of 2
    // files, and the index is longer than 16 bytes.
    const Case cases[] = {
        {"one byte changed", [](Bench& b) {
             // The key is taken before the last byte changes, so it fits the old bytes only.
             // Flipping the lowest bit keeps the length the same, which leaves the digest as the
             // only thing that can notice.
             b.key = b.keyOf(b.archive);
             b.archive.back() ^= 1;
         }, "", badKey},
        {"5-character key", {}, "ABCDE", badKey},
        {"7-character key", {}, "ABCDEFA", badKey},
        {"lower-case key", [](Bench& b) {
             b.key = b.keyOf(b.archive);
             for (char& c : b.key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             if (b.key == b.keyOf(b.archive)) b.key = "abcdef";  // all digits: still wrong case
         }, "", badKey},
        {"missing picture", entries({{"n1/", ""}, {"n1/index.xml", kIndex}, {"n1/a.png", "a"}}), "",
         invalid},
        {"picture name leaving the folder",
         entries({{"n1/", ""}, {"n1/index.xml", "<r><e><img>../a.png</img></e></r>"}, {"n1/a.png", "a"}}),
         "", invalid},
        {"traversal entry", entries({{"n1/index.xml", kIndex}, {"n1/../evil.txt", "x"}}), "", unzip},
        {"entry outside the package folder",
         entries({{"n1/index.xml", "<r/>"}, {"other/evil.txt", "x"}}), "", unzip},
        {"link entry", entries({{"n1/index.xml", "<r/>"}, {"n1/a.png", "/etc/passwd", true}}), "",
         unzip},
        {"subfolder in the package",
         entries({{"n1/", ""}, {"n1/index.xml", kIndex}, {"n1/a.png", "a"}, {"n1/b.png", "b"},
                  {"n1/more/c.png", "c"}}),
         "", invalid},
        {"empty subfolder in the package",
         entries({{"n1/", ""}, {"n1/index.xml", kIndex}, {"n1/a.png", "a"}, {"n1/b.png", "b"},
                  {"n1/more/", ""}}),
         "", invalid},
        {"more entries than the cap",
         [](Bench& b) { b.rebuild([](BackboneSettings& s) { s.maxPackageEntries = 1; }); }, "", invalid},
        {"more files than the cap",
         [](Bench& b) { b.rebuild([](BackboneSettings& s) { s.maxPackageFiles = 2; }); }, "", unzip},
        {"index larger than its cap",
         [](Bench& b) { b.rebuild([](BackboneSettings& s) { s.maxIndexBytes = 16; }); }, "", invalid},
        {"archive beyond the cap", [](Bench& b) { b.rebuild([](BackboneSettings& s) { s.maxPackageBytes = 64; }); },
         "", openFailed},
        {"answer declared beyond the cap", hostile(publish::Fault::Huge), "ABCDEF", openFailed},
        {"answer without end", hostile(publish::Fault::Endless), "ABCDEF", openFailed},
        {"redirect to plain http on another host", answer(redirect), "ABCDEF", openFailed},
        {"404", answer({404, "not here"}), "ABCDEF", openFailed},
        {"500", answer({500, "oops"}), "ABCDEF", openFailed},
        {"dropped connection", answer({200, std::string(5000, 'x'), 0, publish::Fault::Drop}),
         "ABCDEF", openFailed},
        {"refused connection", [](Bench& b) {
             // Points the backbone at a port that nobody listens on; the Bench's own server keeps
             // running but is not asked.
             b.rebuild([](BackboneSettings& s) {
                 s.baseUrl = "http://127.0.0.1:" + std::to_string(Bench::closedPort()) + "/backbone/";
             });
         }, "ABCDEF", openFailed},
    };
    for (const Case& c : cases) {
        // A new Bench for each row gives it empty storage and an empty log, so one row's leftovers
        // cannot hide or cause another's failure.
        Bench b;
        if (c.arrange) c.arrange(b);
        // A key set by arrange comes first, then the row's literal key, and otherwise the key of
        // the archive as arrange left it. This has to follow arrange, which may have replaced the
        // archive.
        const std::string key = !b.key.empty() ? b.key : c.key.empty() ? b.keyOf(b.archive) : c.key;
        const Outcome out = b.fetch("n1", key);
        EXPECT_TRUE(out.successes.empty()) << c.name;
        EXPECT_EQ(out.failures, (std::vector<std::pair<std::string, std::string>>{{c.message, "n1"}}))
            << c.name;
        // 200 is past the delay of 100 after which an archive is removed, so anything still there
        // would stay for good.
        b.p.wait(200);
        EXPECT_EQ(b.p.storageEntries(), std::vector<std::string>{}) << c.name;
    }
}

TEST(Packages, ACutOffOrRedirectedDownloadSaysWhy) {
    Bench b;
    // The archive is larger than 64 bytes, so the download is stopped partway. The same cap still
    // holds for the redirect below, whose empty body stays under it.
    b.rebuild([](BackboneSettings& s) { s.maxPackageBytes = 64; });
    b.fetch("n1", b.keyOf(b.archive));
    EXPECT_TRUE(b.p.logged("BACKBONE: server_n1.zip was cut off at the 64 bytes a package may have."));
    b.reply = LoopbackHttpServer::Reply{301, ""};
    // The target uses https, so the refusal does not depend on the redirect leading to plain http.
    b.reply->headers["Location"] = "https://publisher.example/n1.zip";
    b.fetch("n1", "ABCDEF");
    EXPECT_TRUE(b.p.logged("BACKBONE: n1: the server answered with a redirect (status 301); packages "
                           "come only from the server's own address."));
    // One request for each fetch: neither failure was tried again.
    EXPECT_EQ(b.server.requests().size(), 2u);
}

TEST(Packages, DefaultCarouselComesFromTheResourcesAfterTheKeyCheck) {
    Bench b;
    b.servedId = "defaultcarousel";
    b.archive = zipBytes(package("x"), b.scratch / "other.zip");  // only proves the key
    Files::ensureDir(b.p.files.resource("carousel"));
    // The served archive holds a folder named x, so a folder named defaultcarousel in the storage
    // can only have come from this one.
    ASSERT_TRUE(writeZip(b.p.files.resource("carousel/defaultcarousel.zip"), package("defaultcarousel")));
    const Outcome out = b.fetch("defaultcarousel", b.keyOf(b.archive));
    EXPECT_EQ(out.successes, std::vector<std::string>{"defaultcarousel"});
    b.p.wait(100);
    // The downloaded archive stays: the id's archive name is "defaultcarousel.zip".
    EXPECT_EQ(b.p.storageEntries(),
              (std::vector<std::string>{"defaultcarousel", "server_defaultcarousel.zip"}));
}

TEST(Packages, ANewVersionReplacesTheWholeFolder) {
    Bench b;
    ASSERT_EQ(b.fetch("n1", b.keyOf(b.archive)).successes.size(), 1u);
    // The new index names c.png alone. Unpacking over the old folder would leave a.png and b.png
    // behind, and the exact listing below would catch them.
    b.archive = zipBytes({{"n1/", ""}, {"n1/index.xml", "<r><e><img>c.png</img></e></r>"}, {"n1/c.png", "c"}},
                         b.scratch / "n1b.zip");
    ASSERT_EQ(b.fetch("n1", b.keyOf(b.archive)).successes.size(), 1u);
    EXPECT_EQ(Files::list(b.p.files.documentsDir() / "n1"),
              (std::vector<std::string>{"c.png", "index.xml"}));
}

TEST(Packages, AppleMarketKeepsPackagesInTheCachesAndAsksForBackupExclusion) {
    Bench b;
    b.info.MARKET = "apple";
    ASSERT_EQ(b.fetch("n1", b.keyOf(b.archive)).successes.size(), 1u);
    // No wait comes before these two checks, so the archive still awaiting removal must not lie in
    // the usual storage either.
    EXPECT_TRUE(fs::exists(b.p.files.cachesDir() / "n1" / "index.xml"));
    EXPECT_TRUE(b.p.storageEntries().empty());
    // This system has no cloud backup; the lines carry its answer.
    EXPECT_TRUE(b.p.logged("BACKBONE: *ERROR* -> Unable to stop iCloud sync for: server_n1.zip, msg: "
                           "this system has no cloud backup to exclude files from"));
    EXPECT_TRUE(b.p.logged("BACKBONE: (n1) sync to iCloud status: false this system has no cloud "
                           "backup to exclude files from"));
}

TEST(Packages, DeletionTakesOnlyPlainIds) {
    Bench b;
    const fs::path docs = b.p.files.documentsDir();
    for (const char* name : {"a.b", "keep"}) Files::ensureDir(docs / name);
    Files::writeAtomic(docs / "keep" / "index.xml", "<r/>");
    // Joined to the documents folder, the empty id would name that folder itself, "../keep" would
    // climb out of it and "keep/" would reach the real package. All are refused by their form, as
    // is "a.b" for its dot, even though that folder exists.
    for (const char* id : {"a.b", "../keep", "", "keep/"}) b.backbone->deleteZipAndContents(id);
    EXPECT_EQ(b.p.storageEntries(), (std::vector<std::string>{"a.b", "keep"}));
    b.backbone->deleteZipAndContents("keep");
    EXPECT_EQ(b.p.storageEntries(), std::vector<std::string>{"a.b"});
}

// What a hostile publisher could sign: the caps refuse the long lists and the many
// files; a picture declaring a huge size is a well-formed package, left to the
// picture loader's own bound.
TEST(Packages, HostilePackagesMeetTheCaps) {
    struct Case {
        const char* kind;
        std::string message, line;
    };
    const std::string invalid = "the file was unzippped but the content was invalid.";
    // The first list is one entry over the limit of 1000. The second breaks that limit too but is
    // reported by its size, so the byte limit is applied before entries are counted. An empty
    // message marks the row that has to succeed.
    const Case cases[] = {
        {"long-list:1001", invalid, "BACKBONE: hx: index.xml has more than 1000 entries"},
        {"long-list:100000", invalid, "BACKBONE: hx: index.xml is larger than 1048576 bytes"},
        {"many-files:2001", "Unzip failed.",
         "BACKBONE: hx: refused archive: it holds more than 2001 entries"},
        {"picture-bomb", "", ""},
    };
    for (const Case& c : cases) {
        Bench b;
        b.servedId = "hx";
        b.archive = zipBytes(publish::hostilePackage("hx", *publish::parseHostileKind(c.kind)),
                             b.scratch / "hx.zip");
        const Outcome out = b.fetch("hx", b.keyOf(b.archive));
        if (c.message.empty()) {
            EXPECT_EQ(out.successes, std::vector<std::string>{"hx"}) << c.kind;
            continue;
        }
        EXPECT_EQ(out.failures, (std::vector<std::pair<std::string, std::string>>{{c.message, "hx"}}))
            << c.kind;
        EXPECT_TRUE(b.p.logged(c.line)) << c.kind;
        b.p.wait(200);
        EXPECT_EQ(b.p.storageEntries(), std::vector<std::string>{}) << c.kind;
    }
}

// The package folders live beside the game's own: an id naming one of those is no
// package id, so it is never fetched into, taken up nor deleted.
TEST(Packages, IdsNamingTheGamesOwnFoldersAreNeverUsed) {
    Bench b;
    const fs::path docs = b.p.files.documentsDir();
    Files::ensureDir(docs / "caches");
    Files::writeAtomic(docs / "caches" / "index.xml", "<r/>");
    // The three spellings would be one folder on a file system that ignores case, so the name has
    // to be refused in any of them.
    for (const char* id : {"caches", "Caches", "CACHES"}) {
        b.servedId = id;
        // The package and its key are right in all other respects, which leaves the id as the only
        // reason to refuse.
        b.archive = zipBytes(package(id), b.scratch / "own.zip");
        const Outcome out = b.fetch(id, b.keyOf(b.archive));
        EXPECT_TRUE(out.successes.empty()) << id;
        EXPECT_EQ(out.failures, (std::vector<std::pair<std::string, std::string>>{
                                    {"I cannot open the zip file - path failed.", id}}));
        EXPECT_FALSE(b.backbone->validateNewsOrCarouselContents(id)) << id;
        b.backbone->deleteZipAndContents(id);
    }
    // The id is judged before anything is sent, and the deletions above left the folder's file as
    // it was.
    EXPECT_TRUE(b.server.requests().empty());
    EXPECT_EQ(Files::read(docs / "caches" / "index.xml"), "<r/>");
    // The whole name is compared, so an id that merely begins with a reserved name is still
    // usable.
    EXPECT_TRUE(isPackageId("caches2"));
    EXPECT_TRUE(isPackageId("news1"));
}

TEST(Packages, ADownloadAsksForThePackageCap) {
    test::BackbonePlatform p;
    BackboneSettings s = p.settings("https://publisher.example/backbone/");
    s.maxPackageBytes = 12345;
    Backbone backbone(p.platform, s);
    BackboneInfo info;
    backbone.getNewsOrCarouselContents(info, "n1", "ABCDEF", [](const std::string&) {},
                                       [](const std::string&, const std::string&) {});
    p.run();
    // The configured limit has to reach the download itself, so that a body can be cut off while
    // it arrives and not only measured afterwards. The single element also shows that one download
    // was started.
    EXPECT_EQ(p.recording->downloadCaps, std::vector<std::uint64_t>{12345});
}

// Offline, or with no server address, nothing is fetched and the log says only that.
TEST(Packages, WithoutANetworkNothingIsFetchedOrSaidToBe) {
    struct Case {
        std::function<void(BackboneSettings&)> change;
        std::string line;
    };
    const Case cases[] = {
        {[](BackboneSettings& s) { s.callHome = false; },
         "BACKBONE: Not downloading n1: the game is offline."},
        {[](BackboneSettings& s) { s.baseUrl.clear(); },
         "BACKBONE: Not downloading n1: no server address is set."},
    };
    for (const Case& c : cases) {
        Bench b;
        b.rebuild(c.change);
        const Outcome out = b.fetch("n1", b.keyOf(b.archive));
        // The failure callback still fires once, so a caller is not left waiting when no request
        // is made.
        EXPECT_EQ(out.failures.size(), 1u);
        EXPECT_TRUE(b.server.requests().empty());
        EXPECT_TRUE(b.p.logged(c.line)) << c.line;
        EXPECT_FALSE(b.p.logged("BACKBONE: Downloading n1 from server...")) << c.line;
    }
}

}  // namespace
}  // namespace dv::backbone
