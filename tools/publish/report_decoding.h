#pragma once
// Reading a call-home report back: its form fields, percent escapes and the Base64
// request key with its ':'-separated parts. The publisher's server logs reports
// with these, and the tests read what the game sent with them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dv::publish {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// "%2e" becomes '.', '+' a space, as in any form; a broken escape stays as it came.
std::string percentDecode(std::string_view text);
// RFC 4648 with padding; nothing for text that is not Base64.
std::optional<std::string> base64Decode(std::string_view text);
// Every piece between separators, empty ones included.
std::vector<std::string> split(std::string_view text, char sep);
// The name=value pairs in their order, still escaped; a pair without '=' has an
// empty value.
FormFields formFields(std::string_view body);

}  // namespace dv::publish
