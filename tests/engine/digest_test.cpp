// The browser build's digests must equal the desktop's (OpenSSL) byte for byte: the
// server's signatures and the packages' data keys are checked with them.
#include <gtest/gtest.h>

#include <string>

#include "engine/backend/web/portable_digest.h"
#include "engine/encoding.h"

namespace {

// Every byte value, in lengths around MD5's 56- and 64-byte block edges and
// base64's groups of three.
std::string bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return s;
}

TEST(PortableDigest, EqualsTheDesktopsForEveryLengthEdge) {
    for (const std::size_t n : {0, 1, 2, 3, 4, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 70000}) {
        const std::string data = bytes(n);
        EXPECT_EQ(dv::web::md5HexPortable(data), dv::md5Hex(data)) << "length " << n;
        EXPECT_EQ(dv::web::base64EncodePortable(data), dv::base64Encode(data)) << "length " << n;
    }
}

TEST(PortableDigest, KnownAnswers) {
    EXPECT_EQ(dv::web::md5HexPortable(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(dv::web::md5HexPortable("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(dv::web::base64EncodePortable("fo"), "Zm8=");
    EXPECT_EQ(dv::web::base64EncodePortable("foob"), "Zm9vYg==");
}

}  // namespace
