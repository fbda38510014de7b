#pragma once
// Fixed key recipes for tests, so expected keys can be worked out independently.
#include "services/backbone/key_recipe.h"

namespace dv::test {

inline backbone::KeyRecipe testConfigRecipe() {
    return {"abcdefghijkl", "0123456789ABCDEF", {1, 2, 3, 30, 31, 32}};
}
inline backbone::KeyRecipe testDataRecipe() {
    return {"abcdefg", "hijklmnopqr", {32, 1, 16, 2, 31, 3}};
}

// The same recipes as a settings file says them.
inline const char* kTestRecipeToml = R"(
[server.config_key]
salt_leading = "abcdefghijkl"
salt_trailing = "0123456789ABCDEF"
positions = [1, 2, 3, 30, 31, 32]
[server.data_key]
salt_leading = "abcdefg"
salt_trailing = "hijklmnopqr"
positions = [32, 1, 16, 2, 31, 3]
)";

}  // namespace dv::test
