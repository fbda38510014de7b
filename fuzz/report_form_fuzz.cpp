// Any body posted to the report endpoint is either refused with one of the fixed
// reasons (never a piece of the input) or read as a report of a served game whose
// fields are each within the length the endpoint allows, hold no control byte, and
// name a market and an edition the game has.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "tools/publish/server/report_check.h"

namespace {

constexpr long long kNow = 1798000000;  // the request key time of the seed reports

const std::set<std::string> kReasons = {
    "unknown field", "field given twice", "field too long", "missing field", "not a report", "unknown game",
    "configuration version is not a number", "request key does not decode", "request key time off",
    "request key does not match the report", "field not valid UTF-8", "field holds a control character",
    "unknown market", "unknown edition", "build is not a number", "unknown language", "unknown country code",
    "unknown system language"};
const std::set<std::string> kMarkets = {"apple", "google", "amazon", "nook", "samsung", "windows",
                                        "none", "simulator", "ERROR"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    dv::publish::server::ReportCheck check;
    check.games = {"qx.dv1"};
    check.now = kNow;
    const auto verdict = dv::publish::server::checkReport(body, check);
    if (!verdict.report) {
        FUZZ_CHECK(kReasons.count(verdict.reason) == 1);
        return 0;
    }
    const auto& r = *verdict.report;
    FUZZ_CHECK(r.game == "qx.dv1");
    FUZZ_CHECK(r.receivedAt == kNow);
    for (const std::string* field : {&r.edition, &r.build, &r.market, &r.language, &r.country, &r.systemLanguage,
                                     &r.event, &r.detail, &r.device}) {
        FUZZ_CHECK(field->size() <= 512 * 3);
        for (const char c : *field) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    }
    FUZZ_CHECK(kMarkets.count(r.market) == 1);
    FUZZ_CHECK(r.edition == "lite" || r.edition == "full" || r.edition == "ERROR");
    return 0;
}
