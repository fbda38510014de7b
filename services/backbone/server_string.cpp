/*
 * Turns the server's configuration text into a record and decides whether its settings are
 * acceptable. splitServerString cuts the text at ':' and '='; validateServerRecord then runs a
 * chain of checks over the resulting map, from version, error code and signing key to package ids,
 * ranges and typed settings. The chain stops at the first failure, because the helpers log a
 * reason and return false. isKeepableServerText and readConfigVersion stand apart from the chain
 * and judge the raw text and the version number.
 */
#include "services/backbone/server_string.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

#include "services/backbone/keys.h"

namespace dv::backbone {

namespace {

// Cuts text at every sep, skipping empty pieces.
template <typename Fn>
void forEachPiece(std::string_view text, char sep, Fn&& fn) {
    std::size_t start = 0;
    while (start <= text.size()) {
        // After the last separator find gives npos, which min turns into the end of the text;
        // start then becomes size + 1 and the loop ends. "a::b" gives "a" and "b", since the piece
        // between them has end equal to start.
        const std::size_t end = std::min(text.find(sep, start), text.size());
        if (end > start) fn(text.substr(start, end - start));
        start = end + 1;
    }
}

bool isAlnum(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool isPriorityList(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '>'; });
}

// Within [lo, hi] for an integer text; a number too long for 64 bits is out of range.
bool inRange(std::string_view s, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = 0;
    // from_chars takes no leading space or '+' and stops at the first character that does not fit,
    // so it is the test on end that refuses "12x".
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc{} && end == s.data() + s.size() && lo <= v && v <= hi;
}

const std::string* find(const ServerRecord& r, const std::string& key) {
    const auto it = r.find(key);
    return it == r.end() ? nullptr : &it->second;
}

// Holds references only, so it must not outlive the record or the logger. Its checks return true
// to go on and false after logging a reason, which lets callers join them with &&.
class Checks {
public:
    Checks(const ServerRecord& r, const Logger& log) : r_(r), log_(log) {}

    // Passes when the key is absent or its value satisfies ok.
    template <typename Fn>
    bool ifPresent(const std::string& key, Fn&& ok, const std::string& why) const {
        const std::string* v = find(r_, key);
        return !v || ok(*v) || reject(why);
    }
    bool require(bool ok, const std::string& why) const { return ok || reject(why); }

    bool reject(const std::string& why) const {
        log_.line("BACKBONE: FAILED VALIDATION: " + why);
        return false;
    }

private:
    const ServerRecord& r_;
    const Logger& log_;
};

// The two frequencies come as a pair: both absent passes, one alone fails as not a number. The
// range checks read through the pointers, so they must stay behind the isInt checks, which refuse
// null. Both limits are allowed values: 5000 passes and 4999 does not.
bool checkAdFrequencies(const ServerRecord& r, const Checks& c) {
    const std::string* initial = find(r, "AD_FREQUENCY_INITIAL");
    const std::string* ongoing = find(r, "AD_FREQUENCY_ONGOING");
    if (!initial && !ongoing) return true;
    const auto isInt = [](const std::string* v) { return v && isServerInteger(*v); };
    return c.require(isInt(initial), "AD_FREQUENCY_INITIAL is not a number.") &&
           c.require(isInt(ongoing), "AD_FREQUENCY_ONGOING is not a number.") &&
           c.require(inRange(*initial, 5000, 3600000),
                     "AD_FREQUENCY_INITIAL this number is out or range.") &&
           c.require(inRange(*ongoing, 5000, 3600000),
                     "AD_FREQUENCY_ONGOING this number is out or range.");
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

bool checkTypedSettings(const ServerRecord& r, const Checks& c) {
    // Keys are recognised by how they begin. The map is walked in byte order, so of several bad
    // entries the one with the lowest key is reported.
    for (const auto& [key, value] : r) {
        if (startsWith(key, "TYPEINT") && !isServerInteger(value))
            return c.reject(key + " is not a valid int.");
        if (startsWith(key, "TYPEBOOL") && value != "0" && value != "1")
            return c.reject(key + " is not a valid bool.");
        if (startsWith(key, "TYPESTRING") && value.empty())
            return c.reject(key + " is not a valid string (it was nil or empty).");
    }
    return true;
}

// An absent id needs no key, and a key without its id is not looked at. When the id is present,
// its key is tested for length only; whether it fits the archive is found out after the download.
bool checkPackage(const ServerRecord& r, const Checks& c, const std::string& id) {
    if (!find(r, id)) return true;
    const std::string* key = find(r, id + "_KEY");
    return c.ifPresent(id, [](const std::string& v) { return isAlnum(v); },
                       id + " mustbe alphanumeric") &&
           c.require(key && isValidKeySyntax(*key), id + "_KEY empty in invalid syntax/size.");
}

// The high four bits give the first digit and the low four the second: a line feed, 10, becomes
// "0x0a".
std::string hexByte(unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    return std::string("0x") + kHex[c >> 4] + kHex[c & 15];
}

}  // namespace

bool isKeepableServerText(std::string_view text, std::uint64_t maxBytes, const Logger& log) {
    const std::string prefix = "BACKBONE: FAILED VALIDATION: ";
    if (text.size() > maxBytes) {
        log.line(prefix + "Server data is longer than " + std::to_string(maxBytes) + " bytes.");
        return false;
    }
    // Bytes are compared as unsigned, so those of UTF-8 text from 0x80 up are not taken for
    // negative numbers below 0x20.
    const auto control = std::find_if(text.begin(), text.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7f;
    });
    if (control == text.end()) return true;
    log.line(prefix + "Server data holds the control character " +
             hexByte(static_cast<unsigned char>(*control)) + " at byte " +
             std::to_string(control - text.begin()) + ".");
    return false;
}

bool isServerInteger(std::string_view text) {
    // A lone '-' leaves nothing behind it and fails. The length is not limited, so a text can pass
    // here and still be refused by inRange or readConfigVersion.
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

std::optional<std::int64_t> readConfigVersion(std::string_view text) {
    std::int64_t version = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, version);
    // "42" reads as 42, while "42a", "+42" and a number beyond 64 bits give nothing.
    if (text.empty() || ec != std::errc{} || end != last) return std::nullopt;
    return version;
}

std::string staleConfigVersionLine(std::int64_t version) {
    return "SERVER CONFIG: Weird: we got v=" + std::to_string(version) +
           " from server but we have it already (or something newer) ... I'll ignore it.";
}

ServerRecord splitServerString(std::string_view text) {
    ServerRecord record;
    forEachPiece(text, ':', [&record](std::string_view piece) {
        std::string key;
        bool first = true;
        // The first part becomes the key and each later one overwrites its value: "A=1=2:B:A=3"
        // sets A to 1, then 2, then 3, and B gets no entry.
        forEachPiece(piece, '=', [&](std::string_view part) {
            if (first) key = part;
            else record[key] = std::string(part);
            first = false;
        });
    });
    return record;
}

std::optional<ServerRecord> validateServerRecord(ServerRecord r, const KeyRecipe& recipe,
                                                 const Logger& log) {
    const Checks c(r, log);
    const std::string* version = find(r, "NEW_SERVER_CONFIG");
    const std::string* key = find(r, "NEW_SERVER_CONFIG_KEY");
    // The order matters: version and key are tested for null before anything reads through them,
    // and the signing key is proved before the settings are examined. Numbers are tested for their
    // form first and their range second, so each fault gets its own message.
    const bool ok =
        c.require(version && isServerInteger(*version), "Server data not parse-able.") &&
        c.require(!find(r, "ERROR"), "Contains an error code.") &&
        c.require(key && !key->empty(), "Server data has no key.") &&
        c.require(isValidServerKey(r, *key, recipe, log), "Invalid server key.") &&
        checkPackage(r, c, "CAROUSEL_ID") && checkPackage(r, c, "NEWSLIST_ID") &&
        c.ifPresent("NEWSLIST_SEC_DELTA", [](const std::string& v) { return isServerInteger(v); },
                    "NEWSLIST_SEC_DELTA is not a number.") &&
        c.ifPresent("NEWSLIST_SEC_DELTA", [](const std::string& v) { return inRange(v, 0, 3600); },
                    "NEWSLIST_SEC_DELTA this number is out or range.") &&
        checkAdFrequencies(r, c) &&
        c.ifPresent("AD_FREQUENCY_NEWS", [](const std::string& v) { return isServerInteger(v); },
                    "AD_FREQUENCY_NEWS is not a number.") &&
        c.ifPresent("AD_FREQUENCY_NEWS", [](const std::string& v) { return inRange(v, 0, 100); },
                    "AD_FREQUENCY_NEWS this number is out or range.") &&
        c.ifPresent("AD_NETWORK_PRILIST", [](const std::string& v) { return isPriorityList(v); },
                    "AD_NETWORK_PRILIST is not a matching what we expect.") &&
        checkTypedSettings(r, c);
    if (!ok) return std::nullopt;
    return r;
}

}  // namespace dv::backbone
