#pragma once
// Texts inside JSON: what the page is handed and what the publisher's server answers.
#include <string>
#include <string_view>

namespace dv {

// The text as a quoted JSON string: quotes, backslashes and control characters
// escaped (line ends and tabs by their short forms), UTF-8 kept as it is.
std::string jsonString(std::string_view text);

}  // namespace dv
