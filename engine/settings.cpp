/*
 * Looks up settings kept as text and turns one into a number only when asked.
 */
#include "engine/settings.h"

#include <charconv>

namespace dv {

std::string Settings::get(const std::string& key, const std::string& fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

std::int64_t Settings::getInt(const std::string& key, std::int64_t fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string& s = it->second;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be the number: "12" gives 12, but "12px", " 12" and "" give the
    // fallback.
    return (ec == std::errc() && end == s.data() + s.size()) ? value : fallback;
}

}  // namespace dv
