#pragma once
// Reading a call-home report back, with the publisher's server's own decoding.
#include <string>

#include "tools/publish/report_decoding.h"

namespace dv::test {

using Fields = publish::FormFields;
using publish::formFields;
using publish::percentDecode;
using publish::split;

// What the key decodes to; "" when it is not Base64 at all.
inline std::string base64Decode(const std::string& in) {
    return publish::base64Decode(in).value_or("");
}

}  // namespace dv::test
