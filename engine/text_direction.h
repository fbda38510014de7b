#pragma once
#include <string_view>

namespace dv {

// Whether texts of the language (a message-table code) read from right to left.
inline bool readsRightToLeft(std::string_view language) {
    for (const std::string_view rtl : {"ar", "he", "fa", "ur"}) {
        if (language == rtl) return true;
    }
    return false;
}

}  // namespace dv
