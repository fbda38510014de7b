#pragma once
// Which players a release is meant for: lists of markets, countries, languages and
// builds (an empty list admits all), a start time, and a share of players picked by
// a stable hash of the device id, so a player stays in (or out) as the share grows.
// A release may also be one arm of an experiment, or the kept arm handed to the
// experiment's players when it ends.
#include <optional>
#include <string>
#include <vector>

namespace dv::publish::server {

inline constexpr int kWholeShare = 10000;  // shares are kept in hundredths of a percent

struct Target {
    std::vector<std::string> markets, countries, languages, builds;
    int shareBp = kWholeShare;
    long long startsAt = 0;       // unix seconds; 0 is at once
    std::string experiment;       // "" for a release on its own
    int arm = -1;                 // this arm of the experiment, or -1 for all its players
    int arms = 0;                 // how many arms the experiment has

    bool everyone() const;
};

// What the matching needs to know of a report.
struct Audience {
    std::string game, device, market, country, language, build;
};

// Whether the report's player gets a release with this target at time `now`.
// `version` names the release (the share of a staged release is drawn per release).
bool admits(const Target& target, const Audience& who, long long version, long long now);

// The hash behind every share and arm: 64 bits of SHA-256 over the game, what is
// being drawn for, and the device id. The same on every server.
unsigned long long playerHash(const std::string& game, const std::string& draw, const std::string& device);
// The arm of an experiment a player falls in, or -1 when outside its share.
int experimentArm(const std::string& game, const std::string& experiment, const std::string& device, int shareBp,
                  int arms);
// Whether the player lies inside the share of a staged release.
bool insideShare(const std::string& game, long long version, const std::string& device, int shareBp);

// "30", "12.5" → hundredths of a percent; nothing outside 0–100 or with more than
// two decimals.
std::optional<int> parseShare(const std::string& text);
std::string shareText(int shareBp);
// "a,b , c" → {"a","b","c"}; empty pieces dropped.
std::vector<std::string> splitList(const std::string& text);
std::string joinList(const std::vector<std::string>& items);
// Unix seconds, or a UTC time "2027-01-05T12:00[:00][Z]" / "2027-01-05 12:00".
std::optional<long long> parseStartTime(const std::string& text);
// One line: "markets amazon · languages en, fr · 30 % · from 2027-01-05 12:00 UTC".
std::string describeTarget(const Target& target);
std::string utcMinute(long long unixTime);

}  // namespace dv::publish::server
