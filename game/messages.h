#pragma once
// The message table: every text the game shows, by language code and message id.
// One data file per language, "messages/<code>.txt" among the resources, one
// message per line: <id><TAB><text>; lines starting with '#' and blank lines are
// skipped; in the text "\n" is a line break and "\\" a backslash.
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/logger.h"

namespace dv {

struct DeviceInfo;

inline constexpr std::array<std::string_view, 15> kSupportedLanguages = {
    "en", "zhs", "ja", "hi", "ko", "ido", "ar", "bn", "pa", "vi", "zht", "th", "tl", "ru", "pt"};

bool isSupportedLanguage(std::string_view code);

// The language code chosen from the device settings; "en" when unsupported.
// Logs "VALIDATE LANGUAGE SET to <code>" when a supported code is found.
std::string detectLanguage(const DeviceInfo& device, std::string_view market, const Logger& log);

using MessageMap = std::unordered_map<int, std::string>;

// Parses one language file. Malformed lines (no tab, id not a positive whole
// number) are skipped and described in `problems`, one entry per line.
MessageMap parseMessages(std::string_view content, std::vector<std::string>* problems = nullptr);

class MessageTable {
public:
    // Loads "<dir>/<code>.txt" for every supported language that has a file.
    // Returns the number of languages loaded. A table is parsed when a text of its
    // language is first asked for (a game speaks one or two of the fifteen), and its
    // problems are logged then.
    int loadDirectory(const std::filesystem::path& dir, const Logger& log);
    void setLanguage(std::string_view code, MessageMap messages);

    // Text of id in `language`, or "INVALID" followed by the id. Never another
    // language's text.
    std::string get(std::string_view language, int id) const;
    bool has(std::string_view language, int id) const;

private:
    // The language's messages, parsed now if they were not yet; null without a table.
    const MessageMap* table(std::string_view language) const;

    mutable std::map<std::string, MessageMap, std::less<>> tables_;
    mutable std::map<std::string, std::string, std::less<>> unparsed_;  // code -> file content
    Logger log_;
};

}  // namespace dv
