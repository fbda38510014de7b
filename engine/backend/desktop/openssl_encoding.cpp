#include <openssl/evp.h>

#include <algorithm>
#include <climits>

#include "engine/encoding.h"

namespace dv {

std::string md5Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

std::string base64Encode(std::string_view data) {
    // EVP_EncodeBlock takes an int length; whole groups of three bytes per call keep
    // the concatenated output identical to one call over everything.
    constexpr std::size_t kChunk = 3 * (1u << 20);
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    // Sized for the largest chunk this text needs, not the largest there is: a report's
    // request key is a few dozen bytes.
    std::string buffer((std::min(data.size(), kChunk) + 2) / 3 * 4 + 1, '\0');
    while (!data.empty()) {
        const std::size_t n = std::min(data.size(), kChunk);
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(buffer.data()),
                                            reinterpret_cast<const unsigned char*>(data.data()),
                                            static_cast<int>(n));
        out.append(buffer.data(), static_cast<std::size_t>(std::max(written, 0)));
        data.remove_prefix(n);
    }
    return out;
}

}  // namespace dv
