/*
 * Derives short check keys from MD5 digests and compares them with the keys supplied beside the
 * data. Both kinds end alike: a text is wrapped in the recipe's leading and trailing salt, hashed,
 * and cut down to the characters at the recipe's positions. A configuration salts its joined pairs
 * directly, while a data file is hashed first and its digest is then salted and hashed again. A
 * failure yields an empty key, which the validators cannot match because they first demand six
 * characters.
 */
#include "services/backbone/keys.h"

#include <cctype>

#include "engine/encoding.h"

namespace dv::backbone {

namespace {

// The recipe's characters of a salted digest, upper case; "" when the digest is not
// the expected 32 characters or no recipe is set.
std::string cutKey(const std::string& digest, const KeyRecipe& recipe) {
    if (digest.size() != 32 || !recipe.ready()) return "";
    std::string key;
    // Positions count from 1, so position 1 takes digest[0] and position 32 the last character.
    // Their order in the recipe is their order in the key.
    for (const int p : recipe.positions)
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(digest[p - 1])));
    return key;
}

std::string saltedDigest(std::string_view text, const KeyRecipe& recipe) {
    std::string salted;
    salted.reserve(recipe.leading.size() + text.size() + recipe.trailing.size());
    salted.append(recipe.leading).append(text).append(recipe.trailing);
    return md5Hex(salted);
}

}  // namespace

bool isValidKeySyntax(std::string_view key) { return key.size() == 6; }

std::string generateServerKey(const ServerRecord& record, const KeyRecipe& recipe,
                              const Logger& log) {
    const auto version = record.find("NEW_SERVER_CONFIG");
    if (version == record.end() || version->second.empty()) {
        log.line("BACKBONE: FAIl: Generate CONFIG KEY ");
        return "";
    }
    std::string joined;
    // The value goes before its key, in the map's byte order: {A=1, B=2} joins to "1A2B". The
    // entry holding the key itself is left out, since a key cannot be part of what it signs.
    for (const auto& [key, value] : record)
        if (key != "NEW_SERVER_CONFIG_KEY") joined.append(value).append(key);
    if (joined.empty()) {
        log.line("BACKBONE: FAIl: Generate CONFIG KEY ");
        return "";
    }
    const std::string key = cutKey(saltedDigest(joined, recipe), recipe);
    if (key.empty()) log.line("BACKBONE: FAIl: Generate CONFIG KEY h2");
    return key;
}

bool isValidServerKey(const ServerRecord& record, std::string_view key, const KeyRecipe& recipe,
                      const Logger& log) {
    return isValidKeySyntax(key) && generateServerKey(record, recipe, log) == key;
}

std::string generateDataKey(std::string_view bytes, const KeyRecipe& recipe, const Logger& log) {
    if (bytes.empty()) {
        log.line("BACKBONE: FAIl: Generate DATA KEY n");
        return "";
    }
    const std::string first = md5Hex(bytes);
    if (first.size() != 32) {
        log.line("BACKBONE: FAIl: Generate DATA KEY h");
        return "";
    }
    const std::string key = cutKey(saltedDigest(first, recipe), recipe);
    if (key.empty()) log.line("BACKBONE: FAIl: Generate DATA KEY h2");
    return key;
}

bool isValidDataFileKey(std::string_view bytes, std::string_view key, const KeyRecipe& recipe,
                        const Logger& log) {
    // A malformed expectation fails before any digest is computed.
    return isValidKeySyntax(key) && generateDataKey(bytes, recipe, log) == key;
}

}  // namespace dv::backbone
