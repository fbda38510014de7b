/*
 * Chooses the player's language and looks texts up by language and id. loadDirectory() only reads
 * the files; the first get() or has() for a language goes through table(), which parses the raw
 * text into tables_ and drops it from unparsed_. A code sits in at most one of the two maps, as
 * whatever fills one erases it from the other. Lookups are const yet change these maps without a
 * lock, so the caller must serialise calls from several threads.
 */
#include "game/messages.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/device.h"
#include "engine/files.h"
#include "engine/logger.h"

namespace dv {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
}

std::string_view trimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

// One pass from the left, so an escaped backslash followed by n yields a backslash and an n, not a
// line break. Other escapes and a trailing backslash stay as written.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n') { out += '\n'; ++i; continue; }
            if (next == '\\') { out += '\\'; ++i; continue; }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

bool isSupportedLanguage(std::string_view code) {
    return std::find(kSupportedLanguages.begin(), kSupportedLanguages.end(), code) !=
           kSupportedLanguages.end();
}

std::string detectLanguage(const DeviceInfo& device, std::string_view market, const Logger& log) {
    const std::string full =
        lower(market == "apple" ? device.interfaceLanguage : device.localeLanguage);
    std::string code = full.size() > 2 ? full.substr(0, 2) : full;

    // Script and region are looked for in the full text, since the cut has left only "zh":
    // "zh-hant" gives zht, a bare "zh" gives zhs.
    if (code == "zh") {
        if (contains(full, "hans") || contains(full, "cn") || contains(full, "rsg"))
            code = "zhs";
        else if (contains(full, "hant") || contains(full, "tw"))
            code = "zht";
        else
            code = "zhs";
    }
    // The cut has turned "fil" into "fi", so the uncut text is compared.
    if (full == "fil") code = "tl";
    if (code == "id" || code == "in" || code == "ms") code = "ido";
    if (code == "vn") code = "vi";
    if (code.size() != 2 && code != "zhs" && code != "ido" && code != "zht") code = "en";

    // "fr" passes the length test and ends here as "en" without a log line; an empty setting
    // became "en" above and is logged.
    if (!isSupportedLanguage(code)) return "en";
    log.line("VALIDATE LANGUAGE SET to " + code);
    return code;
}

MessageMap parseMessages(std::string_view content, std::vector<std::string>* problems) {
    MessageMap out;
    // A byte order mark left in place would make the first line's id unreadable.
    if (content.size() >= 3 && content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    int lineNo = 0;
    while (!content.empty()) {
        const std::size_t nl = content.find('\n');
        std::string_view line = trimLineEnd(content.substr(0, nl));
        content = nl == std::string_view::npos ? std::string_view{} : content.substr(nl + 1);
        ++lineNo;
        if (line.empty() || line.front() == '#') continue;

        const std::size_t tab = line.find('\t');
        int id = 0;
        const std::string_view idText = line.substr(0, tab);
        // The number must fill everything before the tab: "12a" stops early and an overflowing id
        // sets ec, so both lines are skipped.
        const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        if (tab == std::string_view::npos || ec != std::errc{} ||
            end != idText.data() + idText.size() || id <= 0) {
            if (problems) problems->push_back("line " + std::to_string(lineNo) + ": not <id><TAB><text>");
            continue;
        }
        // A repeated id keeps its last text, and further tabs belong to the text.
        out[id] = unescape(line.substr(tab + 1));
    }
    return out;
}

int MessageTable::loadDirectory(const std::filesystem::path& dir, const Logger& log) {
    log_ = log;
    int loaded = 0;
    for (const std::string_view code : kSupportedLanguages) {
        std::optional<std::string> content = Files::read(dir / (std::string(code) + ".txt"));
        if (!content) continue;
        const std::string name(code);
        // A table parsed earlier would hide the new content, because table() looks in tables_
        // first.
        tables_.erase(name);
        unparsed_[name] = std::move(*content);
        ++loaded;
    }
    return loaded;
}

void MessageTable::setLanguage(std::string_view code, MessageMap messages) {
    if (const auto waiting = unparsed_.find(code); waiting != unparsed_.end()) unparsed_.erase(waiting);
    tables_[std::string(code)] = std::move(messages);
}

const MessageMap* MessageTable::table(std::string_view language) const {
    if (const auto table = tables_.find(language); table != tables_.end()) return &table->second;
    const auto waiting = unparsed_.find(language);
    if (waiting == unparsed_.end()) return nullptr;
    std::vector<std::string> problems;
    MessageMap& parsed = tables_[waiting->first] = parseMessages(waiting->second, &problems);
    for (const std::string& p : problems) log_.line("messages/" + waiting->first + ".txt " + p);
    // Erased last, because the parse and the log lines still read through this iterator.
    unparsed_.erase(waiting);
    return &parsed;
}

std::string MessageTable::get(std::string_view language, int id) const {
    if (const MessageMap* messages = table(language))
        if (const auto text = messages->find(id); text != messages->end()) return text->second;
    return "INVALID" + std::to_string(id);
}

bool MessageTable::has(std::string_view language, int id) const {
    const MessageMap* messages = table(language);
    return messages != nullptr && messages->count(id) != 0;
}

}  // namespace dv
