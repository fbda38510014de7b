// Starting networks and walking the priority list.
#include <algorithm>

#include "services/ads/ads.h"

namespace dv {

namespace {

constexpr std::int64_t kShiftDelayMs = 4000;
constexpr std::int64_t kEmptyListRetryMs = 10000;
constexpr std::int64_t kWrapReportDelayMs = 2000;

std::string joined(const std::vector<std::string>& names, const std::string& separator) {
    std::string out;
    // The separator goes before each name but the first, so "a" and "b" with ";" give "a;b", and
    // an empty list gives "".
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? separator : "") + names[i];
    return out;
}

}  // namespace

void AdEngine::startNetwork(const std::string& name) {
    AdNetworkRecord* rec = record(name);
    if (!rec) {
        log("ADS: startNetwork: " + name + " is not configured");
        return;
    }
    // Set before the start call, so an event raised while the network starts already finds the
    // record marked.
    rec->INITIATED = true;
    rec->sdk->start(AdCredentials{rec->AppID, rec->AppSignature, s_.market},
                    [this, name](const AdEvent& event) { listenerFor(name, event); });
    AdNetwork* sdk = rec->sdk.get();
    rec->PRELOAD_AD = [this, name, sdk] {
        log("ADS: PRELOAD_AD: " + name);
        sdk->preload();
    };
    rec->SHOW_AD = [this, name, sdk] {
        log("ADS: SHOW_AD: " + name);
        s_.TRYING_TO_SHOW_AD = true;
        sdk->show();
    };
}

void AdEngine::shiftToNextNetwork() {
    // Raised here and lowered when the timer fires, so it counts the shifts still waiting; two
    // calls queue two shifts.
    ++pendingShifts_;
    loop_.after(kShiftDelayMs, [this] {
        --pendingShifts_;
        shiftToNextNetworkNOW();
    });
}

void AdEngine::shiftToNextNetworkNOW() {
    const std::vector<std::string>& list = s_.networkPriorityList;
    // With no list yet the call re-queues itself every 10 seconds, counted as pending like a
    // delayed shift.
    if (list.empty()) {
        ++pendingShifts_;
        loop_.after(kEmptyListRetryMs, [this] {
            --pendingShifts_;
            shiftToNextNetworkNOW();
        });
        return;
    }
    // The front stands when no network is in use, the current one has left the list, or it is the
    // last: with a, b, c, a leads to b and c back to a.
    std::string next = list.front();
    if (s_.networkInUse) {
        const auto it = std::find(list.begin(), list.end(), *s_.networkInUse);
        if (it == list.end() - 1) {
            if (s_.reportNetworkWarpAround && !s_.wasNetworkWarpAroundReported) {
                s_.wasNetworkWarpAroundReported = true;
                // Joined now, because the list may change in the 2 seconds before the report.
                const std::string cycle = joined(list, ";");
                loop_.after(kWrapReportDelayMs, [this, cycle] {
                    log("ADS: Reporting full cycle of networks as: " + cycle);
                    s_.reportNetworkWarpAround(cycle);
                });
            }
        } else if (it != list.end()) {
            next = *(it + 1);
        }
    }
    s_.networkInUse = next;
    log("ADS: ads.shiftToNextNetworkNOW: Shifting to engine " + next);
    AdNetworkRecord* rec = record(next);
    // startNetwork installs PRELOAD_AD, so it has to run before the call below.
    if (!rec->INITIATED) startNetwork(next);
    rec->PRELOAD_AD();
}

}  // namespace dv
