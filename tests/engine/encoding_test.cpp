/*
 * Compares the MD5, Base64 and form-escaping functions with known results. Inputs are held as
 * std::string, and those with a NUL byte are built with an explicit length, because all three
 * functions must work on raw bytes and not stop at a terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/encoding.h"

namespace dv {
namespace {

struct Vector {
    std::string input, expected;
};

TEST(Md5Hex, MatchesRfc1321TestSuite) {
    const Vector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Vector& v : vectors) EXPECT_EQ(md5Hex(v.input), v.expected) << v.input;
}

TEST(Md5Hex, DigestsBytesNotCString) {
    // An embedded NUL must not end the input.
    EXPECT_NE(md5Hex(std::string("a\0b", 3)), md5Hex("a"));
}

TEST(Base64Encode, MatchesRfc4648Vectors) {
    // The growing prefixes of foobar leave 1, 2 or 0 bytes after the last full group of three,
    // which gives two, one or no padding characters.
    const Vector vectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},   {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff", 2), "+/8="},  // standard alphabet, not URL-safe
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const Vector& v : vectors) EXPECT_EQ(base64Encode(v.input), v.expected) << v.input;
}

TEST(Base64Encode, LongInputHasNoLineBreaks) {
    // Longer than a MIME line (57 bytes) and longer than one internal block of 3 MiB.
    const std::size_t groups = (3u << 20) / 3 + 5;
    // One byte more than a multiple of three: 1048581 groups make 3145743 bytes, plus 1. The
    // padding may therefore appear only at the very end, not where an internal block stops.
    const std::string input(groups * 3 + 1, 'a');
    std::string expected;
    // Three letters a encode to YWFh, and the single one left over to YQ==.
    for (std::size_t i = 0; i < groups; ++i) expected += "YWFh";
    expected += "YQ==";
    EXPECT_EQ(base64Encode(input), expected);
}

TEST(FormEscape, KeepsOnlyLettersDigitsAndUnderscore) {
    // Escapes use lowercase hexadecimal digits and a space becomes %20, not a plus sign. The 0xff
    // byte guards against sign extension, which would print more than two digits.
    const Vector vectors[] = {
        {"", ""},
        {"AZaz09_", "AZaz09_"},
        {"a b", "a%20b"},
        {"-.~*", "%2d%2e%7e%2a"},     // characters other escapers keep
        {"+/=", "%2b%2f%3d"},          // Base64 punctuation
        {"%", "%25"},
        {std::string("\0\xff", 2), "%00%ff"},
        {"\xc3\xa9", "%c3%a9"},        // UTF-8 bytes one by one
        {"qx.dv1", "qx%2edv1"},
    };
    for (const Vector& v : vectors) EXPECT_EQ(formEscape(v.input), v.expected) << v.input;
}

}  // namespace
}  // namespace dv
