// The engine's digests must equal OpenSSL's byte for byte: the server's signatures
// and the packages' data keys are checked with them.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "engine/encoding.h"

namespace {

// Every byte value, in lengths around MD5's 56- and 64-byte block edges and
// base64's groups of three.
std::string bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return s;
}

std::string opensslMd5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xf];
    }
    return out;
}

std::string opensslBase64(const std::string& data) {
    std::vector<unsigned char> out(4 * ((data.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(data.data()),
                                  static_cast<int>(data.size()));
    return {reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n)};
}

TEST(Digest, EqualsOpenSslForEveryLengthEdge) {
    for (const std::size_t n : {0, 1, 2, 3, 4, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 70000}) {
        const std::string data = bytes(n);
        EXPECT_EQ(dv::md5Hex(data), opensslMd5Hex(data)) << "length " << n;
        EXPECT_EQ(dv::base64Encode(data), opensslBase64(data)) << "length " << n;
    }
}

}  // namespace
