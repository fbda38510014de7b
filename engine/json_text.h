#pragma once
// Texts handed to the page inside JSON.
#include <string>
#include <string_view>

namespace dv::web {

// The text as a quoted JSON string: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view text);

}  // namespace dv::web
