#include "engine/encoding.h"

namespace dv {
namespace {

bool isAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

template <class Keep>
std::string escapeAllBut(std::string_view data, const char* hex, Keep keep) {
    std::string out;
    out.reserve(data.size());
    for (const char ch : data) {
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

// No library gives exactly this alphabet: '-', '.' and '~' are escaped too, and a
// space becomes "%20" rather than '+', as the publisher's server expects.
std::string formEscape(std::string_view data) {
    return escapeAllBut(data, "0123456789abcdef",
                        [](unsigned char c) { return isAlnum(c) || c == '_'; });
}

std::string percentEncode(std::string_view data) {
    return escapeAllBut(data, "0123456789ABCDEF", [](unsigned char c) {
        return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

}  // namespace dv
