/*
 * Turns the raw body of a report into a Report or a fixed refusal reason. checkReport runs its
 * steps in order and stops at the first that fails: read the form, look up the game, parse the
 * configuration version, hold the request key against the fields, then check the values to be
 * stored. Helpers that return a string return an empty one for success. The later steps look
 * fields up without testing for them, relying on readForm to have refused an incomplete form.
 */
#include "tools/publish/server/report_check.h"

#include <array>
#include <charconv>
#include <map>

#include "engine/store_pages.h"
#include "game/messages.h"
#include "services/backbone/backbone_info.h"
#include "tools/publish/report_decoding.h"

namespace dv::publish::server {

namespace {

// Both the allowed and the required names: readForm refuses a field outside this list and a form
// that lacks one of it, so a name added here becomes mandatory at once.
constexpr std::array<std::string_view, 13> kFields = {
    "QUORVANE", "REQUEST_KEY", "SERVER_CONFIG", "DID", "GID", "BID", "MID",
    "VID", "LID", "OSCID", "OSLID", "CUSTOM_PRI", "CUSTOM_SEC"};
// Counted in bytes after percent-decoding: 512 pass, 513 are refused.
constexpr std::size_t kLongestValue = 512;

// The number must fill the whole text: "-5" gives -5, while "", "+5", " 5", "5a" and a value too
// big for long long give nothing.
std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The cast matters where char is signed: byte 0xC3 must add 195, not -61. "AB" gives 65 + 66 =
// 131.
long long byteSum(std::string_view text) {
    long long sum = 0;
    for (const char c : text) sum += static_cast<unsigned char>(c);
    return sum;
}

// A shorter text comes back whole, an empty one empty.
std::string firstTwo(std::string_view text) { return std::string(text.substr(0, 2)); }

// Each value as sent and percent-decoded, both under the decoded name, because keyProblem compares
// some fields in one form and some in the other.
struct Form {
    std::map<std::string, std::string> raw, decoded;
};

// The fields by name, or a reason. A field twice or an unknown field is malformed.
std::string readForm(std::string_view body, Form& form) {
    for (const auto& [rawName, rawValue] : formFields(body)) {
        const std::string name = percentDecode(rawName);
        bool known = false;
        for (const std::string_view f : kFields) known = known || f == name;
        if (!known) return "unknown field";
        // Names are compared decoded, so an escaped spelling of a name already seen counts as a
        // repeat.
        if (form.raw.count(name)) return "field given twice";
        const std::string value = percentDecode(rawValue);
        if (value.size() > kLongestValue) return "field too long";
        form.raw[name] = rawValue;
        form.decoded[name] = value;
    }
    for (const std::string_view f : kFields)
        if (!form.raw.count(std::string(f))) return "missing field";
    if (form.decoded["QUORVANE"] != "INC") return "not a report";
    return "";
}

// The request key's eight parts against the report. The device id travels
// unescaped and the market escaped once, so their prefixes are compared with the
// fields as sent; the token and the event values with the fields decoded.
std::string keyProblem(const Form& form, const ReportCheck& check) {
    const auto key = base64Decode(form.decoded.at("REQUEST_KEY"));
    if (!key) return "request key does not decode";
    std::vector<std::string> parts = split(*key, ':');
    if (parts.size() != 8) return "request key does not decode";
    // Unescaped only after the split, so an escaped colon inside a part cannot change the number
    // of parts.
    for (std::string& p : parts) p = percentDecode(p);
    // The first and last parts are held to a range only; nothing in the report is compared with
    // them.
    const auto first = wholeNumber(parts[0]), last = wholeNumber(parts[7]);
    if (!first || *first < 1 || *first > 900000 || !last || *last < 1 || *last > 200000)
        return "request key does not decode";
    const auto time = wholeNumber(parts[1]);
    // Both ends are included: with now at 1000000 and a skew of 86400, times from 913600 to
    // 1086400 pass.
    if (!time || *time < check.now - check.clockSkew || *time > check.now + check.clockSkew)
        return "request key time off";
    // A sum that is not a number leaves an empty optional, which equals no sum and so counts as a
    // mismatch. An empty event value needs the sum 0.
    const bool matches = parts[2] == firstTwo(form.raw.at("DID")) &&
                         parts[3] == firstTwo(form.decoded.at("GID")) &&
                         parts[4] == firstTwo(form.raw.at("MID")) &&
                         wholeNumber(parts[5]) == byteSum(form.decoded.at("CUSTOM_PRI")) &&
                         wholeNumber(parts[6]) == byteSum(form.decoded.at("CUSTOM_SEC"));
    return matches ? "" : "request key does not match the report";
}

bool isLetters(std::string_view text, std::size_t shortest, std::size_t longest) {
    if (text.size() < shortest || text.size() > longest) return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Takes no sign, unlike wholeNumber; leading zeros pass.
bool isDigits(std::string_view text, std::size_t longest) {
    if (text.empty() || text.size() > longest) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// What the device reports as its locale's country: two letters, or a region of
// three digits ("419").
bool isCountryCode(std::string_view text) { return isLetters(text, 2, 3) || (text.size() == 3 && isDigits(text, 3)); }

// Its language: two or three letters, with a script when it has one ("zh-Hant").
bool isLanguageCode(std::string_view text) {
    // Splits at the first dash, so "zh-Hant-TW" fails: the rest, "Hant-TW", is not four letters.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return isLetters(text, 2, 3);
    return isLetters(text.substr(0, dash), 2, 3) && isLetters(text.substr(dash + 1), 4, 4);
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF) and no
// control character: the C0 set, DEL and the C1 set.
std::string textProblem(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned char lead = byte(i);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        // Length 0 means a byte that cannot start a character. The bounds test must come before
        // the loop below, which reads the following bytes unchecked.
        if (length == 0 || i + length > text.size()) return "field not valid UTF-8";
        // The mask drops the length marker from the lead byte. For C3 A9, 0x7f >> 2 is 0x1f,
        // leaving 3; the next byte adds 0x29, giving U+00E9.
        char32_t code = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xc0) != 0x80) return "field not valid UTF-8";
            code = (code << 6) | (byte(i + k) & 0x3f);
        }
        // The smallest code point that needs each length, indexed by length; C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kShortest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return "field not valid UTF-8";
        // Tests the decoded code point, not the bytes: C2 85 is the control U+0085, while the 0x80
        // inside C3 80 is part of a letter.
        if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) return "field holds a control character";
        i += length;
    }
    return "";
}

template <class Set>
bool among(const Set& values, std::string_view value) {
    for (const auto& v : values)
        if (v == value) return true;
    return false;
}

// Each stored value is one the game can send: its own sets, or its placeholder for
// a value it could not obtain.
std::string valueProblem(const Report& r) {
    // Runs before the set checks; for the event, its detail and the device it is the only check
    // made here.
    for (const std::string* field : {&r.game, &r.edition, &r.build, &r.market, &r.language, &r.country,
                                     &r.systemLanguage, &r.event, &r.detail, &r.device})
        if (std::string why = textProblem(*field); !why.empty()) return why;
    // The placeholder passes for every field tested through this, whatever that field's own rule
    // says.
    const auto known = [](const std::string& value, bool valid) {
        return valid || value == backbone::BLANKorERRORorNILorBAD;
    };
    if (!known(r.market, r.market == "simulator" || among(kMarkets, r.market))) return "unknown market";
    if (!known(r.edition, r.edition == "lite" || r.edition == "full")) return "unknown edition";
    if (!known(r.build, isDigits(r.build, 9))) return "build is not a number";
    if (!known(r.language, among(kSupportedLanguages, r.language))) return "unknown language";
    if (!known(r.country, isCountryCode(r.country))) return "unknown country code";
    if (!known(r.systemLanguage, isLanguageCode(r.systemLanguage))) return "unknown system language";
    return "";
}

}  // namespace

Verdict checkReport(std::string_view body, const ReportCheck& check) {
    Form form;
    if (std::string why = readForm(body, form); !why.empty()) return {std::nullopt, why};
    if (!check.games.count(form.decoded["GID"])) return {std::nullopt, "unknown game"};
    const auto version = wholeNumber(form.decoded["SERVER_CONFIG"]);
    if (!version) return {std::nullopt, "configuration version is not a number"};
    if (std::string why = keyProblem(form, check); !why.empty()) return {std::nullopt, why};
    Report r;
    // The server's clock, not the time carried in the key.
    r.receivedAt = check.now;
    r.game = form.decoded["GID"];
    r.edition = form.decoded["BID"];
    r.build = form.decoded["VID"];
    r.market = form.decoded["MID"];
    r.configVersion = *version;
    r.language = form.decoded["LID"];
    r.country = form.decoded["OSCID"];
    r.systemLanguage = form.decoded["OSLID"];
    r.event = form.decoded["CUSTOM_PRI"];
    r.detail = form.decoded["CUSTOM_SEC"];
    // Kept as sent, still escaped, the same form keyProblem compared with the key.
    r.device = form.raw["DID"];
    if (std::string why = valueProblem(r); !why.empty()) return {std::nullopt, why};
    return {std::move(r), ""};
}

}  // namespace dv::publish::server
