#include "engine/speech.h"

namespace dv {
namespace {

// Ends a spoken part so the voice pauses before the next one.
bool endsASentence(std::string_view s) {
    for (std::string_view mark : {".", "!", "?", ":", "\xE2\x80\xA6", "\xD8\x9F", "\xE3\x80\x82",
                                  "\xEF\xBC\x81", "\xEF\xBC\x9F"}) {
        if (s.size() >= mark.size() && s.substr(s.size() - mark.size()) == mark) return true;
    }
    return false;
}

}  // namespace

std::string spokenTogether(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += endsASentence(out) ? " " : ". ";
        out += part;
    }
    return out;
}

}  // namespace dv
