#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace dv {

// Build- and store-dependent values, read from a TOML file. Keys are dotted paths
// ("server.base_url", "ads.google.chartboost_app_id"). Values are kept as text.
class Settings {
public:
    static std::optional<Settings> load(const std::filesystem::path& file, std::string* error);
    static std::optional<Settings> parse(std::string_view toml, std::string* error);

    std::string get(const std::string& key, const std::string& fallback = "NOT_SET") const;
    std::int64_t getInt(const std::string& key, std::int64_t fallback) const;
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    const std::map<std::string, std::string>& all() const { return values_; }
    void set(const std::string& key, std::string value) { values_[key] = std::move(value); }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace dv
