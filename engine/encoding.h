#pragma once
#include <string>
#include <string_view>

namespace dv {

std::string md5Hex(std::string_view data);       // lower-case hex
std::string base64Encode(std::string_view data); // RFC 4648, padded, no line breaks
// Letters, digits and '_' stay; every other byte becomes '%' and two lower-case hex digits.
std::string formEscape(std::string_view data);
// RFC 3986 percent-encoding: letters, digits and "-._~" stay, every other byte
// becomes '%' and two upper-case hex digits.
std::string percentEncode(std::string_view data);

}  // namespace dv
