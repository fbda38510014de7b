#pragma once
// The configuration string the publisher's server sends: "KEY=VALUE" pairs joined by
// ":", cut into a record and checked against the known keys and their ranges.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/logger.h"
#include "services/backbone/key_recipe.h"
#include "services/backbone/server_record.h"

namespace dv::backbone {

// Never fails: empty pieces and parts are skipped, a piece with one part gives no
// entry, the last part of a piece and the last piece of a key win.
ServerRecord splitServerString(std::string_view text);

// The record when every check passes; otherwise nothing, after exactly one log line
// saying which check failed.
std::optional<ServerRecord> validateServerRecord(ServerRecord record, const KeyRecipe& recipe,
                                                 const Logger& log);

// Whether a configuration string can be kept as it is: at most maxBytes long and free
// of control characters (TAB, NUL, line ends...), which the one-line save file cannot
// hold. A string kept is then always one that validates again at the next start.
// Otherwise one log line says why.
bool isKeepableServerText(std::string_view text, std::uint64_t maxBytes, const Logger& log);

// An optional '-' and one or more ASCII digits, nothing else.
bool isServerInteger(std::string_view text);

// The version of a configuration as the game takes it: a whole number that fits in
// 64 bits, nothing else. The game drops a configuration whose version it cannot
// read, and one whose version is not greater than the one in force (0 at first).
std::optional<std::int64_t> readConfigVersion(std::string_view text);
// The game's lines for those two cases.
inline constexpr std::string_view kUnreadableConfigVersionLine =
    "SERVER CONFIG: bad configuration data from the server, ignored";
std::string staleConfigVersionLine(std::int64_t version);

}  // namespace dv::backbone
