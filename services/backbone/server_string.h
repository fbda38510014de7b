#pragma once
// The configuration string the publisher's server sends: "KEY=VALUE" pairs joined by
// ":", cut into a record and checked against the known keys and their ranges.
#include <cstdint>
#include <optional>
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

}  // namespace dv::backbone
