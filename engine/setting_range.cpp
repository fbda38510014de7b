/*
 * Checks one optional numeric setting, touching the caller's value only after the number has
 * passed.
 */
#include "engine/setting_range.h"

#include "engine/settings.h"

namespace dv {

bool readSettingInRange(const Settings& settings, const std::string& key, std::int64_t largest,
                        std::int64_t& value, std::string* error) {
    if (!settings.gives(key)) return true;
    // The fallback 0 lies outside the range, so falling back counts as a refusal.
    const std::int64_t v = settings.getInt(key, 0);
    if (v < 1 || v > largest) {
        if (error)
            *error = "settings: " + key + " must be a whole number from 1 to " +
                     std::to_string(largest);
        return false;
    }
    value = v;
    return true;
}

}  // namespace dv
