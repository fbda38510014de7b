#pragma once
// How a six-character key is cut from a salted MD5 digest. The salts and the
// positions are shared with the publisher's server and come from the settings file.
#include <array>
#include <string>

namespace dv::backbone {

struct KeyRecipe {
    std::string leading;
    std::string trailing;
    // 1-based positions into the 32-character digest, in the order they are taken.
    std::array<int, 6> positions{};

    // False until the settings supply a recipe; no key can be formed without one.
    bool ready() const { return positions[0] != 0; }
};

}  // namespace dv::backbone
