/*
 * Builds the form body of a call-home report and sorts the server's answer into one of six
 * outcomes. reportBody derives the request key from the same values it sends, then joins the
 * fields; the time and random numbers come from the caller, so equal input gives an equal body.
 * readAnswer logs its finding and returns it, leaving the callback to its caller.
 */
#include "services/backbone/call_home.h"

#include "engine/encoding.h"
#include "services/backbone/server_string.h"

namespace dv::backbone {

namespace {

// Adds the byte values and returns the sum in decimal: "Hi" is 72 + 105, so "177"; an empty string
// gives "0".
std::string byteSum(const std::string& s) {
    std::uint64_t sum = 0;
    for (const unsigned char c : s) sum += c;
    return std::to_string(sum);
}

std::string orError(const std::string& s) { return s.empty() ? BLANKorERRORorNILorBAD : s; }

void logFail(const Logger& log, const std::string& text) {
    const std::string stars(24, '*');
    log.line(stars);
    log.line(text);
    log.line(stars);
}

}  // namespace

std::string generateRequestKey(const std::string& deviceId, const std::string& token,
                               const std::string& market, const std::string& primary,
                               const std::string& secondary, const KeyDraw& draw) {
    // With draws 5, 100 and 9, device "abcd", token "xyz", market "simulator", primary "Hi" and an
    // empty secondary, the text is "5:100:ab:xy:si:177:0:9" before base64. Values shorter than two
    // characters are used whole.
    const std::string parts = std::to_string(draw.first) + ":" +
                              formEscape(std::to_string(draw.seconds)) + ":" +
                              formEscape(deviceId.substr(0, 2)) + ":" +
                              formEscape(token.substr(0, 2)) + ":" +
                              formEscape(market.substr(0, 2)) + ":" +
                              formEscape(byteSum(primary)) + ":" + formEscape(byteSum(secondary)) +
                              ":" + std::to_string(draw.last);
    return base64Encode(parts);
}

std::string reportBody(const ReportValues& v, const KeyDraw& draw) {
    const std::string key =
        generateRequestKey(v.deviceId, v.token, v.market, v.primary, v.secondary, draw);
    // The market goes in as it is because reportValues has already escaped it; a second pass would
    // escape it twice. The key is escaped because base64 can contain "+", "/" and "=".
    const std::pair<const char*, std::string> fields[] = {
        {"QUORVANE", "INC"},
        {"REQUEST_KEY", formEscape(key)},
        {"SERVER_CONFIG", v.configVersion},
        {"DID", v.deviceId},
        {"GID", formEscape(v.token)},
        {"BID", formEscape(v.businessModel)},
        {"MID", v.market},
        {"VID", orError(formEscape(v.version))},
        {"LID", formEscape(v.gameLanguage)},
        {"OSCID", orError(formEscape(v.country))},
        {"OSLID", orError(formEscape(v.language))},
        {"CUSTOM_PRI", formEscape(v.primary)},
        {"CUSTOM_SEC", formEscape(v.secondary)},
    };
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body.append(name).append("=").append(value);
    }
    return body;
}

ReadAnswer readAnswer(bool networkError, const std::string& body, const Logger& log) {
    // The checks run from the least usable answer to the most, and the first match decides.
    if (networkError) {
        log.line("BACKBONE: Call home failed. Network error. No worries, do nothing.");
        return {Answer::NetworkError, ""};
    }
    if (body.empty()) {
        log.line("BACKBONE: Call home worked! No need to update our server configs :)");
        return {Answer::Empty, ""};
    }
    const ServerRecord pairs = splitServerString(body);
    // A comma anywhere in the body rejects it, even when it also holds an ERROR pair.
    if (body.find(',') != std::string::npos) {
        logFail(log,
                "BACKBONE: FAIL: The invalid configs ... the server is not recognizing that we're "
                "even an app! why? ");
        return {Answer::HasComma, ""};
    }
    if (const auto error = pairs.find("ERROR"); error != pairs.end()) {
        logFail(log,
                "BACKBONE: FAIL: Server detected server-size app config errors (wake up "
                "developer). server message:" +
                    error->second);
        return {Answer::ServerError, ""};
    }
    const auto version = pairs.find("NEW_SERVER_CONFIG");
    // Only the presence of the pair is checked here; the configuration key is applied in
    // Backbone::parseAndValidateServerData.
    if (version == pairs.end()) {
        logFail(log,
                "BACKBONE: FAIL: Server configs missing critical NEW_SERVER_CONFIG value.. not "
                "taking it.");
        return {Answer::NoVersion, ""};
    }
    log.line("BACKBONE: Call home worked and we received new configs.");
    return {Answer::Accepted, version->second};
}

}  // namespace dv::backbone
