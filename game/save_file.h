#pragma once
// The save file: one line of 117 comma-led fields in a fixed order, asked for by
// every composition after the intro and written once at the end of the loop's turn,
// read once at start-up, emptied by a full reset. One walk over the fields serves all three modes.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/context.h"
#include "model/state.h"

namespace dv {

class Logger;

inline constexpr const char* kSaveFileName = "velt1escapefile3v5.txt";
inline constexpr int kSaveFieldCount = 117;

enum class PersistMode { Reset, Load, Save };

// The file content for the state: ",<token>" per field, no line end.
std::string serializeState(const SharedState& state, const GameContext& context);
// The non-empty runs between commas, trimmed of surrounding white space (a run of
// white space alone gives an empty token in its place).
std::vector<std::string> splitSaveTokens(std::string_view content);
// Takes the tokens in field order. Numbers are read as decimals and clamped into
// what play can produce (a dial holds a digit, a countdown at most its start time).
// Missing or unreadable values take safe values: false for booleans, the field's
// default for numbers and the held item, and the documented fallbacks for the four
// service fields. A view outside the catalogue gives view 1, a held item that is no
// item key the bare hand, and the input is never left locked.
void applySaveTokens(SharedState& state, GameContext& context,
                     const std::vector<std::string>& tokens);
// Every saved game field back to its new-game value; service fields, soundOn and
// the rest of the shared state are left alone.
void resetSavedFields(SharedState& state);

// The file operation of one mode. Returns true when the mode did its work (for
// Load: a non-empty file was read and applied). Logs as the game always has.
bool persistState(SharedState& state, GameContext& context, PersistMode mode,
                  const std::filesystem::path& file, const Logger& log);

// The state written to the file unless the file already holds these bytes; the
// replacement is atomic. Logs only a failure.
bool writeSave(const SharedState& state, GameContext& context, const std::filesystem::path& file,
               const Logger& log);

}  // namespace dv
