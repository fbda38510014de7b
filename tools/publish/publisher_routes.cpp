/*
 * Answers the local publisher's HTTP requests and turns fault words from the command line into a
 * FaultMode. In publisherHandler a POST to the report path is decoded by reportJson, handed to
 * onReport and answered from the answer file, while a GET under the package prefix has its id
 * checked and its file read from the root. Either finished reply then goes through withFault if
 * applies says the fault covers that traffic. Requests that match neither route get a plain 404
 * that no fault touches. Files are read anew for each request, so a change on disk shows in the
 * next answer.
 */
#include "publisher_routes.h"

#include "engine/json_text.h"
#include "report_decoding.h"

#include <charconv>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace dv::publish {

namespace {

constexpr std::string_view kReportPath = "/backbone/callhome.php";
constexpr std::string_view kPackagePrefix = "/backbone/zippackages/";
constexpr std::string_view kPackageSuffix = ".zip";

// Reads in binary so package bytes arrive unchanged. ok tells whether the file opened, so an empty
// file still counts as read; one that did not open gives an empty string with ok false.
std::string readFile(const std::filesystem::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixed seed gives the same bytes for the same size on each call, so a fault can be repeated
// exactly. The bytes are printable ASCII: 32 plus a remainder of 0 to 94 gives 32 to 126.
std::string junk(std::size_t bytes) {
    std::mt19937 random(20261224);
    std::string body(bytes, '\0');
    for (char& c : body) c = static_cast<char>(' ' + random() % 95);
    return body;
}

// The answer file is a text file, most likely written by `sign-config > FILE`: its
// final line end is not part of the configuration string.
std::string withoutFinalLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// One comparison covers both narrow scopes: with Packages the left side is false and matches when
// isReport is false, with Reports it is true and matches a report.
bool applies(const FaultMode& fault, bool isReport) {
    if (fault.kind == FaultMode::Kind::None) return false;
    return fault.scope == FaultMode::Scope::All ||
           (fault.scope == FaultMode::Scope::Reports) == isReport;
}

// Bends a finished reply the way the fault asks.
LoopbackServer::Reply withFault(LoopbackServer::Reply reply, const FaultMode& fault) {
    using Kind = FaultMode::Kind;
    // Status500, Junk, Huge, Endless and Redirect replace the whole reply, headers included; the
    // other kinds keep its status and set fields for the server to act on.
    switch (fault.kind) {
        case Kind::None: break;
        case Kind::Delay: reply.delayMs = fault.delayMs; break;
        case Kind::Drop: reply.fault = Fault::Drop; break;
        case Kind::Status500: reply = {500, "Internal Server Error"}; break;
        case Kind::Truncated:
            // Reports get an empty body unless an answer file is set, and nothing can be cut from
            // that, so filler takes its place.
            if (reply.body.size() < 2) reply.body = junk(4096);
            reply.fault = Fault::Truncated;
            break;
        case Kind::Junk: reply = {200, junk(fault.junkBytes)}; break;
        case Kind::Huge:
            // The body stays empty and only the size travels with the reply, so a 1 GiB answer
            // takes no memory here.
            reply = {200, ""};
            reply.fault = Fault::Huge;
            reply.hugeBytes = fault.hugeBytes;
            break;
        case Kind::Endless: reply = {200, ""}; reply.fault = Fault::Endless; break;
        case Kind::Slow:
            if (reply.body.empty()) reply.body = junk(4096);
            reply.fault = Fault::Slow;
            reply.slowPauseMs = fault.slowPauseMs;
            break;
        case Kind::Redirect:
            reply = {302, ""};
            reply.headers["Location"] = fault.redirectTo;
            break;
    }
    return reply;
}

// The whole text must be a positive decimal number: "200" gives 200, while "200ms", "-5", "0", an
// empty text and values too large for size_t give nothing. Refusing 0 lets parseFaultKind use 0
// for "no number given".
std::optional<std::size_t> parseCount(std::string_view text) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

}  // namespace

// Splits at the first colon only, so a URL after "redirect:" keeps its own colons. The mode is
// written only once the text is accepted: a refused text leaves it as it was, and a word without
// an argument keeps the value the mode already holds.
std::optional<FaultMode::Kind> parseFaultKind(std::string_view text, FaultMode& mode) {
    using Kind = FaultMode::Kind;
    const auto colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const std::optional<std::string_view> arg =
        colon == std::string_view::npos ? std::nullopt
                                        : std::optional<std::string_view>(text.substr(colon + 1));
    if (name == "redirect") {
        if (arg) {
            if (!arg->starts_with("http://") && !arg->starts_with("https://")) return std::nullopt;
            mode.redirectTo = std::string(*arg);
        }
        return mode.kind = Kind::Redirect;
    }
    // Redirect is settled above because its argument is a URL. From here on an argument has to be
    // a number, so "delay:" with nothing after the colon is refused.
    const auto count = arg ? parseCount(*arg) : std::nullopt;
    if (arg && !count) return std::nullopt;
    // Modes that take an optional number, with its largest value.
    struct Counted {
        std::string_view name;
        Kind kind;
        std::size_t max;
        void (*set)(FaultMode&, std::size_t);
    };
    // The limits also keep the casts to int in range: the larger of the two millisecond limits is
    // 600000.
    static constexpr Counted kCounted[] = {
        {"delay", Kind::Delay, 600000, [](FaultMode& m, std::size_t n) { m.delayMs = static_cast<int>(n); }},
        {"junk", Kind::Junk, 256u << 20, [](FaultMode& m, std::size_t n) { m.junkBytes = n; }},
        {"huge", Kind::Huge, std::size_t{1} << 40, [](FaultMode& m, std::size_t n) { m.hugeBytes = n; }},
        {"slow", Kind::Slow, 60000, [](FaultMode& m, std::size_t n) { m.slowPauseMs = static_cast<int>(n); }},
    };
    const std::size_t value = count.value_or(0);
    for (const Counted& c : kCounted) {
        if (name != c.name) continue;
        if (value > c.max) return std::nullopt;
        if (value > 0) c.set(mode, value);
        return mode.kind = c.kind;
    }
    // The modes below take no number, so "drop:5" is refused instead of having its number ignored.
    if (arg) return std::nullopt;
    if (name == "endless") return mode.kind = Kind::Endless;
    if (name == "drop") return mode.kind = Kind::Drop;
    if (name == "500") return mode.kind = Kind::Status500;
    if (name == "truncate") return mode.kind = Kind::Truncated;
    return std::nullopt;
}

std::optional<FaultMode::Scope> parseFaultScope(std::string_view text) {
    if (text == "all") return FaultMode::Scope::All;
    if (text == "reports") return FaultMode::Scope::Reports;
    if (text == "packages") return FaultMode::Scope::Packages;
    return std::nullopt;
}

// Runs before the id is joined to the root folder. Slashes and backslashes are refused, so the id
// stays a single file name. "a.b" passes, while ".a", "a." and "a..b" do not.
bool isServablePackageId(std::string_view id) {
    if (id.empty() || id.size() > 128 || id.front() == '.' || id.back() == '.') return false;
    if (id.find("..") != std::string_view::npos) return false;
    for (const char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

std::string reportJson(std::string_view formBody) {
    std::string json = "{";
    std::optional<std::string> requestKey;
    bool first = true;
    for (const auto& [rawName, rawValue] : formFields(formBody)) {
        if (rawName.empty() && rawValue.empty()) continue;
        const std::string name = percentDecode(rawName);
        const std::string value = percentDecode(rawValue);
        // When the field is repeated, the last value is the one split into parts, though the
        // object lists each occurrence.
        if (name == "REQUEST_KEY") requestKey = value;
        json += (first ? "" : ",") + jsonString(name) + ":" + jsonString(value);
        first = false;
    }
    if (requestKey) {
        if (const auto decoded = base64Decode(*requestKey)) {
            json += std::string(first ? "" : ",") + "\"REQUEST_KEY_PARTS\":[";
            // Splitting comes before percent-decoding, so an escaped colon ("%3A") inside a part
            // stays there instead of starting a new part.
            const auto parts = split(*decoded, ':');
            for (std::size_t i = 0; i < parts.size(); ++i)
                json += (i ? "," : "") + jsonString(percentDecode(parts[i]));
            json += "]";
        }
    }
    return json + "}";
}

LoopbackServer::Handler publisherHandler(ServeConfig config,
                                         std::function<void(const std::string&)> onReport,
                                         std::function<void(const std::string&)> onNote) {
    return [config = std::move(config), onReport = std::move(onReport),
            onNote = std::move(onNote)](const LoopbackServer::Request& req) {
        const std::string_view path = req.path;
        if (path == kReportPath && req.method == "POST") {
            // Logged before the reply is built, so a report is recorded even when the fault then
            // drops its answer.
            onReport(reportJson(req.body));
            // Starts true so that having no answer file configured is not noted as a read failure.
            bool ok = true;
            std::string answer =
                config.answerFile.empty() ? std::string() : readFile(config.answerFile, ok);
            if (!ok) onNote("cannot read the answer file; answering nothing");
            LoopbackServer::Reply reply{200, ok ? withoutFinalLineEnd(std::move(answer)) : ""};
            return applies(config.fault, true) ? withFault(std::move(reply), config.fault) : reply;
        }
        if (path.starts_with(kPackagePrefix) && path.ends_with(kPackageSuffix) &&
            req.method == "GET") {
            // The subtraction cannot go below zero: the prefix ends in '/', which does not occur
            // in ".zip", so the two cannot overlap. "/backbone/zippackages/a1.zip" has 28
            // characters, and 28 - 22 - 4 leaves the 2 of "a1".
            const std::string_view id = path.substr(
                kPackagePrefix.size(), path.size() - kPackagePrefix.size() - kPackageSuffix.size());
            // A refused id never reaches the disk and gets the same 404 as a file that does not
            // open.
            bool ok = isServablePackageId(id);
            std::string bytes = ok ? readFile(config.root / (std::string(id) + ".zip"), ok) : "";
            LoopbackServer::Reply reply = ok ? LoopbackServer::Reply{200, std::move(bytes)}
                                             : LoopbackServer::Reply{404, "no such package"};
            if (applies(config.fault, false)) reply = withFault(std::move(reply), config.fault);
            // Noted after the fault, so status and size are those of the bent reply; a huge fault
            // logs 0 bytes because its size is held in hugeBytes.
            onNote("package " + std::string(id) + ": " + std::to_string(reply.status) + ", " +
                   std::to_string(reply.body.size()) + " bytes");
            return reply;
        }
        onNote(req.method + " " + req.path + ": 404");
        return LoopbackServer::Reply{404, "not found"};
    };
}

}  // namespace dv::publish
