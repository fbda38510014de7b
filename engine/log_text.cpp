#include "engine/log_text.h"

namespace dv {

std::string loggedName(std::string_view name, std::size_t limit) {
    if (name.size() <= limit) return std::string(name);
    std::size_t cut = limit;
    // Back to the start of a sequence: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut)) + "... (" + std::to_string(name.size()) + " bytes)";
}

}  // namespace dv
