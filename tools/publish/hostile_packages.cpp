/*
 * Builds content packages in memory as lists of zip entries, with sizes or counts pushed to
 * extremes. A text argument is first parsed into a shape and a count, and hostilePackage turns
 * these into a folder, generated PNG pictures and an XML index. The pictures are assembled byte by
 * byte from chunks, checksums and an uncompressed zlib stream, so no image or compression library
 * is involved. Nothing here touches the disk or keeps state between calls, apart from a checksum
 * table built on first use.
 */
#include "hostile_packages.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace dv::publish {

namespace {

// The CRC-32 that PNG chunks carry, in its reflected form: the register starts as all ones and is
// inverted at the end. The table holds the effect of each byte value, so the loop takes one lookup
// per byte.
std::uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (const unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void putBigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

void putChunk(std::string& png, std::string_view type, std::string_view data) {
    // The length counts the data alone, while the checksum covers the type and the data. Mixing
    // these up makes a decoder reject the chunk.
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type) + std::string(data);
    png += typed;
    putBigEndian(png, crc32(typed));
}

// A zlib stream of `size` zero bytes in one stored block (size < 65536).
std::string storedZeros(std::uint16_t size) {
    std::string z = "\x78\x01";
    z += '\x01';  // final block, stored
    // A stored block gives its length low byte first, then the same length with its bits inverted
    // as a check. The Adler-32 below is big-endian instead.
    z += static_cast<char>(size & 0xff);
    z += static_cast<char>(size >> 8);
    z += static_cast<char>(~size & 0xff);
    z += static_cast<char>((~size >> 8) & 0xff);
    z.append(size, '\0');
    // Adler-32 of zeros: a stays 1, b is the count.
    putBigEndian(z, (static_cast<std::uint32_t>(size % 65521) << 16) | 1u);
    return z;
}

std::string entryXml(std::size_t n, const std::string& picture) {
    const std::string name = "Game " + std::to_string(n);
    return "<game><title lang=\"en\">" + name + "</title><img>" + picture +
           "</img><shortcode>hx" + std::to_string(n) + "</shortcode></game>";
}

std::optional<std::size_t> countAfterColon(std::string_view text, std::string_view name) {
    // 0 means that no count was given. An explicit ":0" is refused below, so the two cannot be
    // confused.
    if (text == name) return std::size_t{0};
    if (!text.starts_with(name) || text.size() <= name.size() + 1 || text[name.size()] != ':')
        return std::nullopt;
    const std::string_view digits = text.substr(name.size() + 1);
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole rest must be digits: "long-list:12x" stops early and is refused, as are a value
    // that overflows and one above ten million.
    if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 10000000)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<HostileKind> parseHostileKind(std::string_view text) {
    using Shape = HostileKind::Shape;
    if (text == "picture-bomb") return HostileKind{Shape::PictureBomb, 1};
    for (const auto& [name, shape] : {std::pair{std::string_view("long-list"), Shape::LongList},
                                      std::pair{std::string_view("many-files"), Shape::ManyFiles}}) {
        if (const auto count = countAfterColon(text, name))
            return HostileKind{shape, *count == 0 ? HostileKind{}.count : *count};
    }
    return std::nullopt;
}

std::string pngDeclaring(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    // The length is given explicitly because the string holds zero bytes, which would otherwise
    // end it after the first character.
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    // Every row when they fit one stored block, else only the first ones.
    const std::uint64_t rows = (1 + (std::uint64_t{width} + 7) / 8) * height;
    putChunk(png, "IDAT", storedZeros(static_cast<std::uint16_t>(std::min<std::uint64_t>(rows, 65535))));
    putChunk(png, "IEND", "");
    return png;
}

std::vector<ZipEntry> hostilePackage(const std::string& id, const HostileKind& kind) {
    using Shape = HostileKind::Shape;
    std::vector<ZipEntry> entries{{id + "/", ""}};
    std::string index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<games>";
    switch (kind.shape) {
        case Shape::PictureBomb:
            // As many pixels as a 60000 x 60000 picture: 14 GB as a 32-bit surface.
            entries.push_back({id + "/bomb.png", pngDeclaring(60000, 60000)});
            index += entryXml(1, "bomb.png");
            break;
        case Shape::LongList:
            entries.push_back({id + "/icon.png", pngDeclaring(500, 300)});
            // All the entries share one picture, so the index grows with the count while the
            // number of files stays at three.
            for (std::size_t n = 1; n <= kind.count; ++n) index += entryXml(n, "icon.png");
            break;
        case Shape::ManyFiles:
            for (std::size_t n = 1; n <= kind.count; ++n)
                entries.push_back({id + "/p" + std::to_string(n) + ".png", pngDeclaring(4, 4)});
            // The index names just the first picture; the others are in the archive without being
            // listed.
            index += entryXml(1, "p1.png");
            break;
    }
    // Added last because the index text is complete only after the switch.
    entries.push_back({id + "/index.xml", index + "</games>\n"});
    return entries;
}

}  // namespace dv::publish
