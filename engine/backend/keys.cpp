/*
 * Translates key names into game actions through one table that both the lookup and the printed
 * list read, so a name added there is accepted and listed together.
 */
#include "engine/backend/keys.h"

#include <array>
#include <utility>

#include "engine/text_case.h"

namespace dv {
namespace {

// The size is fixed by hand, so a fifteenth entry does not compile until it is raised.
constexpr std::array<std::pair<std::string_view, Key>, 14> kNames{{
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Return", Key::Activate},
    {"Keypad Enter", Key::Activate},
    {"Space", Key::Activate},
    {"Escape", Key::Back},
    {"AC Back", Key::Back},
    {"I", Key::Inventory},
    {"H", Key::Hints},
    {"C", Key::Captions},
    {"F2", Key::Speech},
    {"F11", Key::FullScreen},
}};

}  // namespace

std::optional<Key> keyNamed(std::string_view name) {
    const std::string wanted = asciiLower(std::string(name));
    for (const auto& [n, key] : kNames) {
        // Both sides are lowered, so "ESCAPE" and "escape" both give Key::Back.
        if (asciiLower(std::string(n)) == wanted) return key;
    }
    return std::nullopt;
}

std::string keyNameList() {
    std::string out;
    for (const auto& entry : kNames) {
        if (!out.empty()) out += ", ";
        out += entry.first;
    }
    return out;
}

}  // namespace dv
