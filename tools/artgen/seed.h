#pragma once
// Deterministic randomness: every generated file draws from a generator seeded by
// its own name, so the output never depends on the order or the thread that made it.
#include <cstdint>
#include <string_view>

namespace dv::artgen {

constexpr std::uint64_t hashName(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// SplitMix64: tiny, fast and good enough for textures and noise.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    explicit Rng(std::string_view name) : state_(hashName(name)) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Uniform in [-1, 1).
    double signedUnit() { return uniform() * 2.0 - 1.0; }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

}  // namespace dv::artgen
