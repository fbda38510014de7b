/*
 * Turns TOML text into flat settings: the tree is walked depth first, each scalar is stored as
 * text under its dotted path, and the paths of tables and arrays go into a separate set of groups.
 * Loading from a file adds the file's name to the message of a failed parse. Bad input gives an
 * empty optional and a message, not an exception.
 */
#include <toml++/toml.h>

#include <charconv>
#include <set>
#include <sstream>

#include "engine/files.h"
#include "engine/settings.h"

namespace dv {

namespace {

using Values = std::map<std::string, std::string>;
using Groups = std::set<std::string>;

// The prefix is empty only at the top level, where a key must not start with a dot.
std::string joinKey(const std::string& prefix, std::string_view key) {
    return prefix.empty() ? std::string(key) : prefix + "." + std::string(key);
}

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 0.1 stays "0.1".
std::string floatText(double d) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(d);
}

// Declared ahead because this and flattenTable call each other.
void flatten(const toml::node& node, const std::string& key, Values& out, Groups& groups);

void flattenTable(const toml::table& table, const std::string& prefix, Values& out, Groups& groups) {
    for (const auto& [k, v] : table) flatten(v, joinKey(prefix, k.str()), out, groups);
}

// Arrays become numbered keys ("ads.priority.0", "ads.priority.1", ...), so every
// value is still reached by one dotted path.
void flatten(const toml::node& node, const std::string& key, Values& out, Groups& groups) {
    if (const auto* t = node.as_table()) {
        groups.insert(key);
        flattenTable(*t, key, out, groups);
    } else if (const auto* a = node.as_array()) {
        // Recording the group lets an empty array leave a trace, as it adds no values. For b = [1,
        // 2] under [a], the groups are "a" and "a.b" and the values "a.b.0" = "1" and "a.b.1" =
        // "2".
        groups.insert(key);
        for (std::size_t i = 0; i < a->size(); ++i)
            flatten(*a->get(i), joinKey(key, std::to_string(i)), out, groups);
    } else if (const auto* s = node.as_string()) {
        out[key] = s->get();
    } else if (const auto* i = node.as_integer()) {
        out[key] = std::to_string(i->get());
    } else if (const auto* f = node.as_floating_point()) {
        out[key] = floatText(f->get());
    } else if (const auto* b = node.as_boolean()) {
        out[key] = b->get() ? "true" : "false";
    } else {
        std::ostringstream text;  // dates and times in their TOML form
        node.visit([&text](const auto& v) { text << v; });
        out[key] = text.str();
    }
}

}  // namespace

std::optional<Settings> Settings::parse(std::string_view text, std::string* error) {
    try {
        const toml::table table = toml::parse(text);
        Settings settings;
        flattenTable(table, "", settings.values_, settings.groups_);
        return settings;
    } catch (const toml::parse_error& e) {
        if (error) {
            std::ostringstream why;
            why << "line " << e.source().begin.line << ", column " << e.source().begin.column
                << ": " << e.description();
            *error = why.str();
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

std::optional<Settings> Settings::load(const std::filesystem::path& file, std::string* error) {
    const auto text = Files::read(file);
    if (!text) {
        if (error) *error = file.string() + ": cannot read the file";
        return std::nullopt;
    }
    // Collected apart from the caller's pointer, which may be null, so the file's name can go in
    // front.
    std::string why;
    auto settings = parse(*text, &why);
    if (!settings && error) *error = file.string() + ": " + why;
    return settings;
}

}  // namespace dv
