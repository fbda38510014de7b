#include "engine/encoding.h"

namespace dv {

// No library gives exactly this alphabet: '-', '.' and '~' are escaped too, and a
// space becomes "%20" rather than '+', as the publisher's server expects.
std::string formEscape(std::string_view data) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size());
    for (const char ch : data) {
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '_';
        if (keep) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace dv
