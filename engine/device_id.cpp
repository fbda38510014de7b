#include <algorithm>
#include <cctype>
#include <random>

#include "engine/device.h"
#include "engine/files.h"

namespace dv {

namespace {

constexpr const char* kIdFileName = "device_id.txt";
constexpr std::size_t kIdDigits = 32;

bool isIdText(const std::string& s) {
    return s.size() == kIdDigits && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

std::string makeId(std::optional<std::uint64_t> seed) {
    std::random_device entropy;
    std::mt19937_64 seeded(seed.value_or(0));
    const auto draw = [&]() -> std::uint64_t {
        return seed ? seeded() : (std::uint64_t{entropy()} << 32) ^ entropy();
    };
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    while (id.size() < kIdDigits) {
        std::uint64_t bits = draw();
        for (int i = 0; i < 16 && id.size() < kIdDigits; ++i, bits >>= 4)
            id.push_back(kHex[bits & 15]);
    }
    return id;
}

}  // namespace

std::string persistentDeviceId(const std::filesystem::path& documentsDir,
                               std::optional<std::uint64_t> seed) {
    const auto file = documentsDir / kIdFileName;
    // Left by a copy killed while storing its id; the caller holds the folder now.
    Files::removeStaleTemporaries(file);
    if (auto stored = Files::read(file)) {
        while (!stored->empty() && std::isspace(static_cast<unsigned char>(stored->back())))
            stored->pop_back();
        if (isIdText(*stored)) return *stored;
    }
    // A damaged or missing file gets a fresh id; if it cannot be stored the id still
    // serves this run.
    const std::string id = makeId(seed);
    Files::ensureDir(documentsDir);
    Files::writeAtomic(file, id + "\n");
    return id;
}

}  // namespace dv
