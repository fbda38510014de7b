#pragma once
#include <cstdint>
#include <string>

namespace dv {

class Settings;

// A setting that must be a whole number from 1 to `largest`: absent keeps `value`;
// anything else (another number, a text, an array) gives false and *error naming
// the key and the range.
bool readSettingInRange(const Settings& settings, const std::string& key, std::int64_t largest,
                        std::int64_t& value, std::string* error);

}  // namespace dv
