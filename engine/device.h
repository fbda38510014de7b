#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

namespace dv {

// What the game may ask about the machine it runs on.
struct DeviceInfo {
    std::string market = "google";   // target store, lower case
    std::string platformName = "Linux";
    std::string model = "Desktop";    // the device model ("iPad", "iPhone", ...)
    bool simulator = true;            // the desktop counts as the simulator
    std::string deviceId;             // stable per installation
    std::string interfaceLanguage = "en";
    std::string localeLanguage = "en";
    std::string localeCountry = "US";
};

class Device {
public:
    Device(DeviceInfo info, std::int64_t startSeconds, std::uint64_t seed, bool realTime);

    const DeviceInfo& info() const { return info_; }
    DeviceInfo& info() { return info_; }

    // Wall-clock seconds since 1970. With a virtual clock this is startSeconds plus
    // elapsed loop time, set by the owner through setElapsedMs.
    std::int64_t nowSeconds() const;
    int calendarYear() const;
    void setElapsedMs(std::int64_t ms) { elapsedMs_ = ms; }

    double random();                   // uniform in [0, 1)
    int randomInt(int lo, int hi);     // uniform, inclusive
    // Starts the generator over from a new seed (every user of it is affected).
    void reseed(std::uint64_t seed) { rng_.seed(seed); }

private:
    DeviceInfo info_;
    std::int64_t startSeconds_;
    std::int64_t elapsedMs_ = 0;
    bool realTime_;
    std::mt19937_64 rng_;
};

// Derives interface/locale language and country from LANG-style variables
// ("de_DE.UTF-8", "zh_TW", "fil"). Unknown parts stay as given.
void applyLocaleTag(DeviceInfo& info, const std::string& tag);

// The installation's identifier: read from a file in the documents directory, or made
// up once (random hex, from the seed when given) and stored there for later runs.
std::string persistentDeviceId(const std::filesystem::path& documentsDir,
                               std::optional<std::uint64_t> seed = std::nullopt);

}  // namespace dv
