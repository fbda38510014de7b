#pragma once
// MD5 (RFC 1321) and base64 (RFC 4648) in plain C++, for builds without OpenSSL.
// The results are byte for byte those of the desktop's OpenSSL adapters.
#include <string>
#include <string_view>

namespace dv::web {

std::string md5HexPortable(std::string_view data);
std::string base64EncodePortable(std::string_view data);

}  // namespace dv::web
