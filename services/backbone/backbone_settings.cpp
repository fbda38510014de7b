/*
 * Reads the backbone's settings and refuses the whole record at the first value that is out of
 * form. readBackboneSettings() checks the address, the call-home switch, the caps and the two key
 * recipes in that order, and the helpers pass the reason back through fail(). isUsableServerUrl()
 * is a separate, stricter test of an address's scheme, and packageZipLimits() turns a finished
 * record into unpacking limits; neither is called during the reading.
 */
#include "services/backbone/backbone_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

namespace dv::backbone {

namespace {

// True for an empty string as well, so the caller has to check the length. The unsigned char
// parameter matters because std::isalnum is undefined for negative values.
bool isAlnum(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The whole text must be one decimal number that fits 64 bits: "12x", " 12" and "+12" are refused.
// "-12" is accepted, so callers check the range themselves.
std::optional<std::int64_t> integer(const std::string& s) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

struct RecipeForm {
    const char* prefix;  // "server.config_key"
    std::size_t leadingLength, trailingLength;
};

// Returns false so that a caller can report and give up in one statement; error may be null when
// the text is not wanted.
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

bool readSalt(const Settings& s, const std::string& key, std::size_t length, std::string& out,
              std::string* error) {
    out = s.get(key, "");
    // An absent key was read as "" and fails here on its length.
    if (out.size() == length && isAlnum(out)) return true;
    return fail(error, "settings: " + key + " must be " + std::to_string(length) +
                           " letters and digits");
}

bool readPositions(const Settings& s, const std::string& key, std::array<int, 6>& out,
                   std::string* error) {
    const std::string form = "settings: " + key +
                             " must be an array of six distinct integers from 1 to 32";
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto v = integer(s.get(key + "." + std::to_string(i), ""));
        // insert() tells whether the value was new, so 3, 7, 3 fails at its third element. An
        // absent element reads as "" and is refused by integer().
        if (!v || *v < 1 || *v > 32 || !seen.insert(*v).second) return fail(error, form);
        out[i] = static_cast<int>(*v);
    }
    // The six elements sit under key.0 to key.5, so key.6 means a longer array, and a value at key
    // itself means it is no array.
    if (s.has(key + ".6") || s.has(key)) return fail(error, form);
    return true;
}

bool anyRecipeKey(const Settings& s, const std::string& prefix) {
    const auto& all = s.all();
    // Relies on the keys being sorted: if the first key not below "prefix." does not start with
    // it, no key does. The dot keeps a longer name such as "server.config_key2" from counting.
    const auto it = all.lower_bound(prefix + ".");
    return it != all.end() && it->first.rfind(prefix + ".", 0) == 0;
}

bool readRecipe(const Settings& s, const RecipeForm& form, KeyRecipe& out, std::string* error) {
    const std::string p = form.prefix;
    // A single key under the prefix is enough to make both salts and the positions required.
    if (!anyRecipeKey(s, p)) return true;  // unset: nothing can be proven, nothing breaks
    return readSalt(s, p + ".salt_leading", form.leadingLength, out.leading, error) &&
           readSalt(s, p + ".salt_trailing", form.trailingLength, out.trailing, error) &&
           readPositions(s, p + ".positions", out.positions, error);
}

// A cap setting: absent keeps the default; otherwise a whole number from 1 to 2^40.
bool readCap(const Settings& s, const std::string& key, const std::string& unit,
             std::uint64_t& out, std::string* error) {
    if (!s.gives(key)) return true;
    const auto cap = integer(s.get(key, ""));
    // The lower bound has to be tested before the cast below, which would turn -1 into a huge cap.
    if (!cap || *cap < 1 || *cap > (std::int64_t{1} << 40))
        return fail(error, "settings: " + key + " must be a positive whole number of " + unit);
    out = static_cast<std::uint64_t>(*cap);
    return true;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The host part of "scheme://host[:port]/...", brackets of an IPv6 literal removed.
std::string hostOf(const std::string& url) {
    const std::size_t start = url.find("://");
    if (start == std::string::npos) return "";
    std::string rest = url.substr(start + 3);
    // Cut before the search for '@', so that one in the path is not taken for the end of a login.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // What precedes the last '@' is a login: "localhost@other" must give "other", or
    // isUsableServerUrl() would take it for this machine.
    if (const std::size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    // In "[::1]:8080" the bracket closes at index 4, so three characters from index 1 give "::1";
    // cutting at the first colon would leave "[".
    if (!rest.empty() && rest.front() == '[') return lower(rest.substr(1, rest.find(']') - 1));
    return lower(rest.substr(0, rest.find(':')));
}

bool isHostCharacter(unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '.'; }
bool isIpv6Character(unsigned char c) { return std::isxdigit(c) != 0 || c == ':' || c == '.'; }

// Whether text is ":" and a port number, or nothing.
bool isPortOrNothing(const std::string& text) {
    if (text.empty()) return true;
    // The longest form is ":65535", six characters; a lone ":" is refused.
    if (text.front() != ':' || text.size() < 2 || text.size() > 6) return false;
    const auto port = integer(text.substr(1));
    return port && text[1] != '-' && text[1] != '+' && *port >= 1 && *port <= 65535;
}

// Whether the part between "://" and the first "/" is host[:port]: a name or an
// address, an IPv6 one in brackets, and nothing else (no "user:password@").
bool isPlainAuthority(const std::string& authority) {
    std::string host, rest;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
        rest = authority.substr(close + 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(), isIpv6Character)) return false;
    } else {
        // A login fails either way: in "user@host" the '@' is no host character, and
        // "user:word@host" leaves ":word@host", which is no port.
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string::npos ? "" : authority.substr(colon);
        if (host.empty() || !std::all_of(host.begin(), host.end(), isHostCharacter)) return false;
    }
    return isPortOrNothing(rest);
}

// "" when url is a plain scheme://host[:port]/path/ address of http or https,
// otherwise the settings error. Reports and downloads append their file names to
// it, so a query or fragment would swallow them and a login would be sent along.
std::string baseUrlProblem(const std::string& url) {
    const std::string form =
        "settings: server.base_url must be an http or https address ending in \"/\"";
    const std::string lowerUrl = lower(url);
    // Lowering keeps the length, so this position is valid in url too.
    const std::size_t schemeEnd = lowerUrl.find("://");
    if (url.empty() || url.back() != '/' || schemeEnd == std::string::npos) return form;
    const std::string scheme = lowerUrl.substr(0, schemeEnd);
    if (scheme != "http" && scheme != "https") return form;
    const std::string rest = url.substr(schemeEnd + 3);
    const std::string authority = rest.substr(0, rest.find('/'));
    const bool oddCharacter = std::any_of(url.begin(), url.end(), [](unsigned char c) {
        // Refuses control characters, the space and everything beyond printable ASCII, so an
        // international host name has to be given in its ASCII form.
        return c <= 0x20 || c >= 0x7f || c == '\\' || c == '?' || c == '#';
    });
    if (oddCharacter || !isPlainAuthority(authority))
        return "settings: server.base_url must be a plain scheme://host[:port]/path/ address, "
               "with no query, fragment, credentials or spaces";
    return "";
}

}  // namespace

// An https address passes on its prefix alone, while http needs a loopback host. why is written
// only on refusal and may be null.
bool isUsableServerUrl(const std::string& url, std::string* why) {
    const std::string u = lower(url);
    if (u.rfind("https://", 0) == 0) return true;
    if (u.rfind("http://", 0) == 0) {
        const std::string host = hostOf(url);
        if (host == "127.0.0.1" || host == "::1" || host == "localhost") return true;
        if (why) *why = "plain http is allowed only to this machine (127.0.0.1, ::1, localhost)";
        return false;
    }
    if (why) *why = "the address must begin with https://";
    return false;
}

ZipLimits packageZipLimits(const BackboneSettings& settings) {
    ZipLimits limits;
    limits.maxTotalBytes = settings.maxUnpackedBytes();
    limits.maxFiles = settings.maxPackageFiles;
    limits.maxEntries = settings.maxPackageFiles + 1;  // the package's own folder too
    limits.maxNameBytes = settings.maxEntryNameBytes;
    limits.maxDepth = settings.maxEntryDepth;
    return limits;
}

std::optional<BackboneSettings> readBackboneSettings(const Settings& s, std::string* error) {
    BackboneSettings out;
    for (const char* key : {"server.base_url", "server.call_home"}) {
        if (s.isGroup(key)) {
            fail(error, std::string("settings: ") + key + " must be one value, not an array or table");
            return std::nullopt;
        }
    }
    out.baseUrl = s.get("server.base_url", out.baseUrl);
    // An empty address is accepted as it is. Plain http to another machine also passes here;
    // isUsableServerUrl() is what refuses it.
    if (const std::string problem = out.baseUrl.empty() ? "" : baseUrlProblem(out.baseUrl);
        !problem.empty()) {
        fail(error, problem);
        return std::nullopt;
    }
    const std::string callHome = s.get("server.call_home", "true");
    if (callHome != "true" && callHome != "false") {
        fail(error, "settings: server.call_home must be true or false");
        return std::nullopt;
    }
    out.callHome = callHome == "true";
    // The chain stops at the first bad cap, so error names that one. Caps already stored in out
    // are dropped with it.
    if (!readCap(s, "server.max_package_bytes", "bytes", out.maxPackageBytes, error) ||
        !readCap(s, "server.max_config_bytes", "bytes", out.maxConfigBytes, error) ||
        !readCap(s, "server.max_package_entries", "entries", out.maxPackageEntries, error) ||
        !readCap(s, "server.max_package_files", "files", out.maxPackageFiles, error) ||
        !readCap(s, "server.max_index_bytes", "bytes", out.maxIndexBytes, error) ||
        !readCap(s, "server.max_entry_name_bytes", "bytes", out.maxEntryNameBytes, error) ||
        !readCap(s, "server.max_entry_depth", "folders", out.maxEntryDepth, error))
        return std::nullopt;
    // The numbers are the exact lengths of the leading and the trailing salt.
    if (!readRecipe(s, {"server.config_key", 12, 16}, out.configKey, error) ||
        !readRecipe(s, {"server.data_key", 7, 11}, out.dataKey, error))
        return std::nullopt;
    return out;
}

}  // namespace dv::backbone
