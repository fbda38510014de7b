/*
 * Fills the two text limits from the settings, each starting at its default so that an absent key
 * leaves it unchanged.
 */
#include "engine/text_limits.h"

#include "engine/setting_range.h"
#include "engine/settings.h"

namespace dv {

std::optional<TextLimits> readTextLimits(const Settings& settings, std::string* error) {
    TextLimits limits;
    auto chars = static_cast<std::int64_t>(limits.maxChars);
    auto cluster = static_cast<std::int64_t>(limits.maxClusterChars);
    if (!readSettingInRange(settings, "text.max_chars", 1000000, chars, error) ||
        !readSettingInRange(settings, "text.max_cluster_chars", 1000, cluster, error))
        return std::nullopt;
    limits.maxChars = static_cast<std::size_t>(chars);
    limits.maxClusterChars = static_cast<std::size_t>(cluster);
    return limits;
}

TextLimits textLimits(const Settings& settings) {
    // One bad value drops both: 500 characters with a cluster limit of 0 gives 2000 and 32.
    return readTextLimits(settings, nullptr).value_or(TextLimits{});
}

}  // namespace dv
