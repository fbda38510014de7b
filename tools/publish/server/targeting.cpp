/*
 * Decides which players a release reaches, and converts the parts of that decision to and from
 * text. A target passes when its start time has come, each of its lists admits the player and a
 * draw by hash puts the device inside the share or the wanted experiment arm. Nothing about a draw
 * is stored: the same game, draw name and device give the same result each time, so changing the
 * hashed text would reshuffle the players.
 */
#include "tools/publish/server/targeting.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "tools/publish/server/password.h"

namespace dv::publish::server {

namespace {

// An empty list sets no limit; otherwise the value must match an entry exactly, case included.
bool listAdmits(const std::vector<std::string>& list, const std::string& value) {
    return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The arm fields are left out because admits ignores them when no experiment is named.
bool Target::everyone() const {
    return markets.empty() && countries.empty() && languages.empty() && builds.empty() && shareBp >= kWholeShare &&
           startsAt == 0 && experiment.empty();
}

// The first 16 hex digits of the digest fill the 64-bit result. The line breaks keep neighbouring
// parts apart, so "ab" with "c" does not hash like "a" with "bc".
unsigned long long playerHash(const std::string& game, const std::string& draw, const std::string& device) {
    const std::string hex = sha256Hex(game + '\n' + draw + '\n' + device).substr(0, 16);
    unsigned long long value = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    return value;
}

int experimentArm(const std::string& game, const std::string& experiment, const std::string& device, int shareBp,
                  int arms) {
    // Also keeps the modulo below from dividing by zero.
    if (arms <= 0) return -1;
    const unsigned long long h = playerHash(game, "experiment " + experiment, device);
    // The low bits decide who is in, the high bits which arm: the two draws do not
    // lean on each other, and growing the share keeps everyone's arm.
    if (static_cast<int>(h % kWholeShare) >= shareBp) return -1;
    return static_cast<int>((h >> 32) % static_cast<unsigned long long>(arms));
}

// The version is part of the draw, so each release picks its players afresh. Within one release a
// device keeps its number: one that draws 1200 is outside a share of 1000 and inside 1250, and
// raising the share drops nobody.
bool insideShare(const std::string& game, long long version, const std::string& device, int shareBp) {
    if (shareBp >= kWholeShare) return true;
    return static_cast<int>(playerHash(game, "release " + std::to_string(version), device) % kWholeShare) < shareBp;
}

bool admits(const Target& t, const Audience& who, long long version, long long now) {
    if (t.startsAt > now) return false;
    if (!listAdmits(t.markets, who.market) || !listAdmits(t.countries, who.country) ||
        !listAdmits(t.languages, who.language) || !listAdmits(t.builds, who.build))
        return false;
    // With an experiment the share is applied inside experimentArm, in a draw without the version,
    // so players keep their arm from one release to the next. A negative t.arm takes players of
    // every arm.
    if (t.experiment.empty()) return insideShare(who.game, version, who.device, t.shareBp);
    const int arm = experimentArm(who.game, t.experiment, who.device, t.shareBp, t.arms);
    return arm >= 0 && (t.arm < 0 || t.arm == arm);
}

// Reads a percentage into hundredths of a percent: "12.5" gives 12 * 100 + 5 * 10 = 1250, and
// "12.05" gives 1205. A dot needs digits on both sides, and a percent sign is refused.
std::optional<int> parseShare(const std::string& raw) {
    const std::string text = trimmed(raw);
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (!allDigits(whole) || whole.size() > 3 || fraction.size() > 2 || (dot != std::string::npos && !allDigits(fraction)))
        return std::nullopt;
    const int bp = std::stoi(whole) * 100 + (fraction.empty() ? 0 : std::stoi(fraction) * (fraction.size() == 1 ? 10 : 1));
    if (bp > kWholeShare) return std::nullopt;
    return bp;
}

std::string shareText(int bp) {
    std::string out = std::to_string(bp / 100);
    // The tens digit is written even when it is zero, so 1205 becomes "12.05 %" and not "12.5 %".
    if (bp % 100) {
        out += "." + std::to_string(bp % 100 / 10);
        if (bp % 10) out += std::to_string(bp % 10);
    }
    return out + " %";
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // A trailing comma leaves start equal to the size, which substr still accepts and which yields
    // an empty item that is dropped. "de, fr,,de" becomes "de" and "fr".
    while (start <= text.size()) {
        const auto end = std::min(text.find(',', start), text.size());
        const std::string item = trimmed(text.substr(start, end - start));
        if (!item.empty() && std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
        start = end + 1;
    }
    return out;
}

std::string joinList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

std::optional<long long> parseStartTime(const std::string& raw) {
    std::string text = trimmed(raw);
    // Up to 12 digits are taken as Unix seconds, a length that stoll can hold.
    if (allDigits(text) && text.size() <= 12) return std::stoll(text);
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.pop_back();
    std::tm tm{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char sep = 0;
    const int read = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &year, &month, &day, &sep, &hour, &minute,
                                 &second);
    // Six fields are enough because the seconds may be left out.
    if (read < 6 || (sep != 'T' && sep != 't' && sep != ' ') || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const long long t = timegm(&tm);
    // timegm rolls 31 February over into March; such a date is a typo, not a time.
    std::tm back{};
    const std::time_t tt = static_cast<std::time_t>(t);
    gmtime_r(&tt, &back);
    // This also refuses 23:59:60, which rolls into the next day, while 10:00:60 passes as
    // 10:01:00.
    if (back.tm_mday != day) return std::nullopt;
    return t;
}

std::string utcMinute(long long unixTime) {
    const std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
    return text;
}

std::string describeTarget(const Target& t) {
    std::string out;
    const auto part = [&out](const std::string& text) { out += (out.empty() ? "" : " · ") + text; };
    const auto list = [&part](const char* name, const std::vector<std::string>& items) {
        if (items.empty()) return;
        std::string joined;
        for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + item;
        part(std::string(name) + " " + joined);
    };
    // Arms count from 0 inside and from 1 in the text, so arm 0 of 2 reads "arm 1 of 2".
    if (!t.experiment.empty())
        part("experiment " + t.experiment + (t.arm >= 0 ? ", arm " + std::to_string(t.arm + 1) + " of " +
                                                               std::to_string(t.arms)
                                                         : ", all its players"));
    list("markets", t.markets);
    list("countries", t.countries);
    list("languages", t.languages);
    list("builds", t.builds);
    if (t.shareBp < kWholeShare) part(shareText(t.shareBp) + " of players");
    if (t.startsAt > 0) part("from " + utcMinute(t.startsAt));
    return out.empty() ? "everyone" : out;
}

}  // namespace dv::publish::server
