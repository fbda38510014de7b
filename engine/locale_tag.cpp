#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "engine/device.h"

namespace dv {

namespace {

bool allOf(std::string_view s, int (*pred)(int)) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [pred](char c) {
        return pred(static_cast<unsigned char>(c)) != 0;
    });
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string_view> splitSubtags(std::string_view tag) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == '-' || tag[i] == '_') {
            parts.push_back(tag.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Chinese tags without a script ("zh_TW", "zh-CN") name the script through the region;
// keeping it is what lets the game tell traditional from simplified characters.
std::string chineseScriptFor(std::string_view region) {
    if (region == "TW" || region == "HK" || region == "MO") return "Hant";
    return region.empty() ? "" : "Hans";
}

}  // namespace

void applyLocaleTag(DeviceInfo& info, const std::string& tag) {
    // Only ISO 639 codes of two or three letters count, which also rules out "C" and
    // "POSIX".
    std::string_view rest(tag);
    rest = rest.substr(0, std::min(rest.find('.'), rest.find('@')));  // ".UTF-8", "@euro"
    const auto parts = splitSubtags(rest);
    const std::string_view language = parts.front();
    if (language.size() < 2 || language.size() > 3 || !allOf(language, ::isalpha)) return;

    std::string script, region;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        if (script.empty() && region.empty() && p.size() == 4 && allOf(p, ::isalpha))
            script = p;
        else if (region.empty() && ((p.size() == 2 && allOf(p, ::isalpha)) ||
                                    (p.size() == 3 && allOf(p, ::isdigit))))
            region = upper(p);
    }
    if (script.empty() && (language == "zh" || language == "ZH")) script = chineseScriptFor(region);

    const std::string full = script.empty() ? std::string(language)
                                            : std::string(language) + "-" + script;
    info.interfaceLanguage = full;
    info.localeLanguage = full;
    // A tag without a region says nothing about the country: it becomes unknown rather
    // than keeping a default that the player never chose.
    info.localeCountry = region;
}

}  // namespace dv
