#pragma once
// The pieces of a call-home report that need no network: the request key and the
// form body, and the reading of the server's answer.
#include <cstdint>
#include <string>

#include "engine/logger.h"
#include "services/backbone/backbone_info.h"

namespace dv::backbone {

// Everything a report carries, before escaping.
struct ReportValues {
    std::string deviceId;       // "ERROR" when unknown
    std::string configVersion;  // "0" when unknown
    std::string market;         // as sent: "simulator" for the "none" store
    std::string version, country, language;
    std::string primary, secondary;
    std::string token, businessModel, gameLanguage;
};

// The random and time parts of a request key, drawn by the caller.
struct KeyDraw {
    int first = 1;             // 1..900000
    std::int64_t seconds = 0;  // now, since 1970
    int last = 1;              // 1..200000
};

std::string generateRequestKey(const std::string& deviceId, const std::string& token,
                               const std::string& market, const std::string& primary,
                               const std::string& secondary, const KeyDraw& draw);

// The 13 fields in their fixed order, escaped, joined by '&'.
std::string reportBody(const ReportValues& v, const KeyDraw& draw);

// What an answer means; the handler logs it and, for Accepted, hands the version and
// the whole body to the game.
enum class Answer { NetworkError, Empty, HasComma, ServerError, NoVersion, Accepted };
struct ReadAnswer {
    Answer kind;
    std::string version;  // NEW_SERVER_CONFIG when Accepted
};
ReadAnswer readAnswer(bool networkError, const std::string& body, const Logger& log);

}  // namespace dv::backbone
