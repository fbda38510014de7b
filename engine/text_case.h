#pragma once
#include <algorithm>
#include <cctype>
#include <string>

namespace dv {

// ASCII letters in lower case; other bytes (UTF-8 included) stay as they are.
inline std::string asciiLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace dv
