#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/backbone_platform.h"
#include "support/report_decoding.h"

namespace dv::backbone {
namespace {

// A native host that answers the id query and remembers everything raised.
class FakeHost final : public HostEvents {
public:
    HostFields raise(const std::string& name, const HostFields& fields) override {
        raised.emplace_back(name, fields);
        if (name == "Native_GetWindowsLiveAnonymousID") return {{"id", "A-1"}};
        return {};
    }
    void listen(const std::string& name, std::function<void(const HostFields&)> fn) override {
        listeners[name] = std::move(fn);
    }
    void unlisten(const std::string& name) override { listeners.erase(name); }
    void complete(const std::string& event, const std::string& progress) {
        const auto fn = listeners.at(event);  // a copy: the listener removes itself
        fn({{"progress", progress}});
    }

    std::vector<std::pair<std::string, HostFields>> raised;
    std::map<std::string, std::function<void(const HostFields&)>> listeners;
};

class WindowsPhone : public ::testing::Test {
protected:
    WindowsPhone() { p.device.info().platformName = kWindowsPhonePlatform; }
    std::unique_ptr<Backbone> make(HostEvents* h) {
        return std::make_unique<Backbone>(p.platform, p.settings("https://publisher.example/backbone/"), h);
    }
    void unpack(Backbone& b) {
        b.uncompressLocalContent(
            b.backboneDefautls, "n1", [this](const std::string& id) { successes.push_back(id); },
            [this](const std::string& m, const std::string& id) { failures.push_back(m + "|" + id); });
    }

    test::BackbonePlatform p;
    FakeHost host;
    std::vector<std::string> successes, failures;
};

TEST_F(WindowsPhone, AnonymousIdIsAskedOnceAndSentAsTheDeviceId) {
    auto b = make(&host);
    EXPECT_TRUE(p.logged("BACKBONE: Windows ANID is A%2d1"));
    b->callHome(b->backboneDefautls, "Hi", "NA");
    p.run();
    EXPECT_EQ(test::formFields(p.recording->posts.at(0).body)[3],
              (std::pair<std::string, std::string>{"DID", "A%2d1"}));
}

TEST_F(WindowsPhone, UnpackingGoesThroughTheHost) {
    auto b = make(&host);
    unpack(*b);
    EXPECT_EQ(host.raised.back(),
              (std::pair<std::string, HostFields>{"Native_UnZipfile",
                                                  {{"zipFile", "server_n1.zip"},
                                                   {"onCompletedEvent", "unZipProgressEventn1"}}}));
    host.complete("unZipProgressEventn1", "error");
    EXPECT_EQ(failures, std::vector<std::string>{"Unzip failed.|n1"});
    EXPECT_TRUE(host.listeners.empty());

    const auto folder = p.files.documentsDir() / "n1";
    Files::ensureDir(folder);
    Files::writeAtomic(folder / "index.xml", "<r/>");
    Files::writeAtomic(p.files.documentsDir() / "server_n1.zip", "zip");
    unpack(*b);
    host.complete("unZipProgressEventn1", "done");
    EXPECT_EQ(successes, std::vector<std::string>{"n1"});
    p.wait(100);
    EXPECT_EQ(p.storageEntries(), std::vector<std::string>{"n1"});
}

TEST_F(WindowsPhone, DeletingAFolderAsksTheHost) {
    auto b = make(&host);
    b->deleteZipAndContents("n1");
    EXPECT_EQ(host.raised.back(),
              (std::pair<std::string, HostFields>{"Native_DeleteFolder", {{"folder", "n1"}}}));
}

TEST_F(WindowsPhone, WithoutAHostTheDesktopPathsAreTaken) {
    auto b = make(nullptr);
    EXPECT_FALSE(b->onWindowsPhone());
    b->deleteZipAndContents("n1");
    EXPECT_TRUE(host.raised.empty());
}

}  // namespace
}  // namespace dv::backbone
