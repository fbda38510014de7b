/*
 * Builds the platform on which backbone tests run, with a temporary folder, fixed device values
 * and either a recording HTTP client or libcurl. Tests obtain a backbone from it and afterwards
 * look at the log lines and the documents folder.
 */
#include "support/backbone_platform.h"

#include <algorithm>

namespace dv::test {

namespace {

DeviceInfo testDevice() {
    DeviceInfo info;
    info.market = "google";
    info.deviceId = "d3adbeef";
    info.localeLanguage = "de";
    info.localeCountry = "AT";
    return info;
}

// The caller owns the client through the returned pointer; `recording` is only a view of it and
// stays untouched for a real network.
std::unique_ptr<HttpClient> makeHttp(EventLoop& loop, bool real, RecordingHttp*& recording) {
    if (real) return makeCurlHttpClient(loop, HttpTimeouts{2000, 5000});
    auto fake = std::make_unique<RecordingHttp>(loop);
    recording = fake.get();
    return fake;
}

}  // namespace

// BackboneFolder is the first base, so `dir` and `recording` already exist when Machine's
// arguments use them.
BackbonePlatform::BackbonePlatform(bool realNetwork)
    : Machine({.files = Files{dir / "resources", dir / "documents", dir / "caches"},
               .device = Device{testDevice(), 1767225600, 7, false},
               .soundDir = dir.path(),
               .makeHttp = [this, realNetwork](EventLoop& l) {
                   return makeHttp(l, realNetwork, recording);
               },
               .xml = pugixmlReader(),
               .zip = threadedZipExtractor()}) {
    for (const char* d : {"resources", "documents", "caches"}) Files::ensureDir(dir / d);
}

backbone::BackboneSettings BackbonePlatform::settings(const std::string& baseUrl) const {
    backbone::BackboneSettings s;
    s.baseUrl = baseUrl;
    s.configKey = testConfigRecipe();
    s.dataKey = testDataRecipe();
    return s;
}

std::unique_ptr<backbone::Backbone> BackbonePlatform::makeBackbone(const std::string& baseUrl) {
    return std::make_unique<backbone::Backbone>(platform, settings(baseUrl));
}

// Matches a whole line, not a part of one.
bool BackbonePlatform::logged(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> BackbonePlatform::storageEntries() const {
    return Files::list(files.documentsDir());
}

}  // namespace dv::test
