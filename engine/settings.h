#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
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
    // Whether the key holds one value.
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // Whether the key was written as an array or a table ("k = [1]", "[k]"): its
    // values live under "k.0", "k.x", and get(k) finds none.
    bool isGroup(const std::string& key) const { return groups_.count(key) != 0; }
    // Whether the file gives the key in any shape: a reader of one value refuses a
    // group instead of taking it for an absent key.
    bool gives(const std::string& key) const { return has(key) || isGroup(key); }
    const std::map<std::string, std::string>& all() const { return values_; }
    // The key then holds this one value, whatever shape the file gave it.
    void set(const std::string& key, std::string value) {
        groups_.erase(key);
        values_[key] = std::move(value);
    }

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> groups_;
};

}  // namespace dv
