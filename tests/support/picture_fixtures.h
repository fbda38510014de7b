#pragma once
// Small picture files that declare any size: a real header with correct checksums
// and just enough after it for a decoder to go on to allocating the picture. A
// few hundred bytes stand for a picture of gigabytes.
#include <cstdint>
#include <filesystem>
#include <string>

namespace dv::test {

// Signature, IHDR (1-bit grey), one IDAT chunk of a zlib stream of zero rows, IEND.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height);
// SOI, a baseline frame header with three components, EOI.
std::string jpegDeclaring(std::uint16_t width, std::uint16_t height);

void writeBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace dv::test
