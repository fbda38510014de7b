/*
 * Builds PNG and JPEG files byte by byte in strings, writing the caller's width and height into
 * the header whatever the amount of picture data behind it. PNG parts go through a helper that
 * adds the length and checksum, while the JPEG segments are written out directly. Numbers go high
 * byte first, as both formats require.
 */
#include "support/picture_fixtures.h"

#include <array>
#include <fstream>

namespace dv::test {
namespace {

// The table holds the CRC of each byte value, built once on first use. The register starts and
// ends inverted, as PNG's checksum requires.
std::uint32_t crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

// The length counts the data alone, but the checksum covers type and data: an empty IEND has
// length 0 and a CRC over its four letters.
void chunk(std::string& png, const std::string& type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    png += body;
    put32(png, crc32(body));
}

}  // namespace

std::string pngDeclaring(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    chunk(png, "IHDR", ihdr);
    // A zlib stream of 65536 zero bytes: the first rows of the picture, after which
    // the data ends, as a truncated download's would.
    std::string zeros("\x78\xda\xed\xc1\x01\x01\x00\x00\x00\x80\x90\xfe\xaf\xee\x08\x0a", 16);
    zeros += std::string(63, '\0');
    zeros += std::string("\x6a\x00\x0f\x00\x01", 5);
    chunk(png, "IDAT", zeros);
    chunk(png, "IEND", "");
    return png;
}

std::string jpegDeclaring(std::uint16_t width, std::uint16_t height) {
    std::string jpeg("\xFF\xD8", 2);
    jpeg += std::string("\xFF\xC0", 2);
    put16(jpeg, 17);  // length: 8 + 3 components of 3 bytes
    jpeg += '\x08';   // precision
    // A JPEG frame header puts height before width, the reverse of IHDR.
    put16(jpeg, height);
    put16(jpeg, width);
    jpeg += '\x03';
    jpeg += std::string("\x01\x11\x00\x02\x11\x01\x03\x11\x01", 9);
    jpeg += std::string("\xFF\xD9", 2);
    return jpeg;
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace dv::test
