#include "engine/image_size.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

namespace dv {
namespace {

int bigEndian(const unsigned char* p, int bytes) {
    int v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::optional<PixelSize> pngSize(const std::string& head) {
    // Signature, then the IHDR chunk: length, type, width, height.
    if (head.size() < 24 || head.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        head.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(head.data());
    return PixelSize{bigEndian(p + 16, 4), bigEndian(p + 20, 4)};
}

bool isStartOfFrame(int marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
           marker != 0xCC;
}

std::optional<PixelSize> jpegSize(std::ifstream& in) {
    std::array<unsigned char, 2> soi{};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(soi.data()), 2) || soi[0] != 0xFF || soi[1] != 0xD8)
        return std::nullopt;
    for (;;) {
        std::array<unsigned char, 4> seg{};
        if (!in.read(reinterpret_cast<char*>(seg.data()), 4) || seg[0] != 0xFF)
            return std::nullopt;
        const int marker = seg[1];
        const int length = bigEndian(seg.data() + 2, 2);
        if (length < 2) return std::nullopt;
        if (isStartOfFrame(marker)) {
            std::array<unsigned char, 5> frame{};
            if (!in.read(reinterpret_cast<char*>(frame.data()), 5)) return std::nullopt;
            return PixelSize{bigEndian(frame.data() + 3, 2), bigEndian(frame.data() + 1, 2)};
        }
        in.seekg(length - 2, std::ios::cur);
    }
}

}  // namespace

std::optional<PixelSize> imagePixelSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(24, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (const auto png = pngSize(head)) return png;
    in.clear();
    const auto size = jpegSize(in);
    if (!size || size->width <= 0 || size->height <= 0) return std::nullopt;
    return size;
}

}  // namespace dv
