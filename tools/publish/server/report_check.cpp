/*
 * Reads a form body into a Report or gives the first reason to refuse it. The form is parsed into
 * raw and decoded values, then the game, the configuration version and finally the request key are
 * checked against them. Nothing is kept between calls; the clock and the known games come in with
 * ReportCheck.
 */
#include "tools/publish/server/report_check.h"

#include <array>
#include <charconv>
#include <map>

#include "tools/publish/report_decoding.h"

namespace dv::publish::server {

namespace {

// Serves both as the list of names allowed and as the list of names required.
constexpr std::array<std::string_view, 13> kFields = {
    "QUORVANE", "REQUEST_KEY", "SERVER_CONFIG", "DID", "GID", "BID", "MID",
    "VID", "LID", "OSCID", "OSLID", "CUSTOM_PRI", "CUSTOM_SEC"};
constexpr std::size_t kLongestValue = 512;

// Takes the text only if all of it is one number: "12a", "+5", an empty text and a value too big
// for long long all give nothing. A leading minus is accepted, so callers check the range where it
// matters.
std::optional<long long> wholeNumber(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

long long byteSum(std::string_view text) {
    long long sum = 0;
    // The cast matters where char is signed: bytes from 0x80 up would otherwise count as negative.
    // "AB" gives 65 + 66 = 131.
    for (const char c : text) sum += static_cast<unsigned char>(c);
    return sum;
}

// substr stops at the end, so a shorter value is returned whole.
std::string firstTwo(std::string_view text) { return std::string(text.substr(0, 2)); }

struct Form {
    std::map<std::string, std::string> raw, decoded;
};

// The fields by name, or a reason. A field twice or an unknown field is malformed.
std::string readForm(std::string_view body, Form& form) {
    for (const auto& [rawName, rawValue] : formFields(body)) {
        // Names are decoded before the lookup, so an escaped spelling of a field still counts as
        // that field when duplicates are sought.
        const std::string name = percentDecode(rawName);
        bool known = false;
        for (const std::string_view f : kFields) known = known || f == name;
        if (!known) return "unknown field";
        if (form.raw.count(name)) return "field given twice";
        const std::string value = percentDecode(rawValue);
        // Measured in bytes after decoding; 512 pass and 513 do not.
        if (value.size() > kLongestValue) return "field too long";
        form.raw[name] = rawValue;
        form.decoded[name] = value;
    }
    // With unknown and repeated names refused above, passing this loop means each field is there
    // exactly once. The later at() and [] lookups rely on that.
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
    // Decoded only after the split, so an escaped colon inside a part cannot change the number of
    // parts.
    for (std::string& p : parts) p = percentDecode(p);
    const auto first = wholeNumber(parts[0]), last = wholeNumber(parts[7]);
    if (!first || *first < 1 || *first > 900000 || !last || *last < 1 || *last > 200000)
        return "request key does not decode";
    const auto time = wholeNumber(parts[1]);
    // Both ends are included: at now = 1000000 with a skew of 86400, times from 913600 to 1086400
    // pass.
    if (!time || *time < check.now - check.clockSkew || *time > check.now + check.clockSkew)
        return "request key time off";
    // A market sent as "a%20b" has the raw prefix "a%", not "a ", and the key's part must equal
    // that once decoded. A sum that is no number is an empty optional and equals nothing; an empty
    // event needs the sum 0.
    const bool matches = parts[2] == firstTwo(form.raw.at("DID")) &&
                         parts[3] == firstTwo(form.decoded.at("GID")) &&
                         parts[4] == firstTwo(form.raw.at("MID")) &&
                         wholeNumber(parts[5]) == byteSum(form.decoded.at("CUSTOM_PRI")) &&
                         wholeNumber(parts[6]) == byteSum(form.decoded.at("CUSTOM_SEC"));
    return matches ? "" : "request key does not match the report";
}

}  // namespace

Verdict checkReport(std::string_view body, const ReportCheck& check) {
    Form form;
    if (std::string why = readForm(body, form); !why.empty()) return {std::nullopt, why};
    if (!check.games.count(form.decoded["GID"])) return {std::nullopt, "unknown game"};
    const auto version = wholeNumber(form.decoded["SERVER_CONFIG"]);
    if (!version) return {std::nullopt, "configuration version is not a number"};
    // Comes last because it needs the complete form that readForm ensures.
    if (std::string why = keyProblem(form, check); !why.empty()) return {std::nullopt, why};
    Report r;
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
    // The device is stored as sent, unlike the other fields, which are stored decoded.
    r.device = form.raw["DID"];
    return {std::move(r), ""};
}

}  // namespace dv::publish::server
