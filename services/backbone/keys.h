#pragma once
// The two six-character keys: the configuration key that signs a configuration
// string and the data key that proves a package archive. Shared by the game and the
// publisher's tool, so there is one implementation of each.
#include <string>
#include <string_view>

#include "engine/logger.h"
#include "services/backbone/key_recipe.h"
#include "services/backbone/server_record.h"

namespace dv::backbone {

// Present and exactly six characters; the characters themselves are not examined.
bool isValidKeySyntax(std::string_view key);

// "" (with a log line) when no key can be formed.
std::string generateServerKey(const ServerRecord& record, const KeyRecipe& recipe,
                              const Logger& log);
bool isValidServerKey(const ServerRecord& record, std::string_view key, const KeyRecipe& recipe,
                      const Logger& log);

std::string generateDataKey(std::string_view bytes, const KeyRecipe& recipe, const Logger& log);
bool isValidDataFileKey(std::string_view bytes, std::string_view key, const KeyRecipe& recipe,
                        const Logger& log);

}  // namespace dv::backbone
