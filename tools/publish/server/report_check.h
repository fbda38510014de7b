#pragma once
// A call-home report read from its form and checked for plausibility: all 13 fields
// present, a known game, and a request key whose parts agree with the report and
// whose time lies near the server's clock.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace dv::publish::server {

struct Report {
    long long receivedAt = 0;
    std::string game, edition, build, market;
    long long configVersion = 0;
    std::string language, country, systemLanguage, event, detail, device;
};

struct ReportCheck {
    std::set<std::string> games;
    long long now = 0;
    long long clockSkew = 86400;  // seconds the key's time may lie off the server's
};

struct Verdict {
    std::optional<Report> report;
    std::string reason;  // why there is none: a fixed text, never a piece of the input
};

Verdict checkReport(std::string_view body, const ReportCheck& check);

}  // namespace dv::publish::server
