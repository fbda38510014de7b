#include "engine/image_size.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

namespace dv {
namespace {

// Sequential reading of a picture's bytes, from memory or from a file.
class MemoryCursor {
public:
    explicit MemoryCursor(std::string_view bytes) : bytes_(bytes) {}
    bool take(std::size_t n, unsigned char* out) {
        if (n > bytes_.size() - at_) return false;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool skip(std::size_t n) {
        if (n > bytes_.size() - at_) return false;
        at_ += n;
        return true;
    }
    int next() {
        return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : -1;
    }
    void rewind() { at_ = 0; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

class FileCursor {
public:
    explicit FileCursor(const std::filesystem::path& file) : in_(file, std::ios::binary) {}
    bool ok() const { return static_cast<bool>(in_); }
    bool take(std::size_t n, unsigned char* out) {
        return static_cast<bool>(
            in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n)));
    }
    bool skip(std::size_t n) {
        return static_cast<bool>(in_.ignore(static_cast<std::streamsize>(n))) &&
               in_.gcount() == static_cast<std::streamsize>(n);
    }
    int next() {
        const auto c = in_.get();
        return c == std::ifstream::traits_type::eof() ? -1 : static_cast<int>(c);
    }
    void rewind() {
        in_.clear();
        in_.seekg(0);
    }

private:
    std::ifstream in_;
};

std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::optional<PictureHeader> withSize(PictureFormat format, std::uint32_t w, std::uint32_t h) {
    // Nothing to draw below 1; beyond the largest int no decoder allocates either.
    constexpr auto kLargest = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    if (w < 1 || h < 1 || w > kLargest || h > kLargest) return std::nullopt;
    return PictureHeader{format, PixelSize{static_cast<int>(w), static_cast<int>(h)}};
}

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The signature, then the IHDR chunk, which must come first: length 13, type,
// width, height.
template <typename Cursor>
std::optional<PictureHeader> pngHeader(Cursor& in) {
    unsigned char head[24];
    if (!in.take(sizeof head, head)) return std::nullopt;
    if (std::memcmp(head + 8, "\0\0\0\x0dIHDR", 8) != 0) return std::nullopt;
    return withSize(PictureFormat::Png, bigEndian(head + 16, 4), bigEndian(head + 20, 4));
}

// The frame markers whose pictures the decoder takes: baseline, extended,
// progressive and their arithmetic-coded forms. Lossless and hierarchical frames
// it refuses, and so does this reader.
bool isDecodableFrame(int marker) {
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 ||
           marker == 0xCA;
}

bool isOtherFrame(int marker) {
    return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC &&
           !isDecodableFrame(marker);
}

// Segments the decoder reads past by their length before the frame header.
bool isLengthSegment(int marker) {
    return marker == 0xC4 || marker == 0xCC || (marker >= 0xDB && marker <= 0xDF) ||
           (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// Finds the next marker as the decoder does: bytes other than 0xFF are passed
// over, any run of 0xFF fill bytes is one prefix, and 0xFF 0x00 is no marker.
// -1 at the end of the bytes.
template <typename Cursor>
int nextMarker(Cursor& in) {
    for (;;) {
        int c = in.next();
        while (c >= 0 && c != 0xFF) c = in.next();
        if (c < 0) return -1;
        do c = in.next();
        while (c == 0xFF);
        if (c != 0) return c;
    }
}

// The segments up to the first frame header, walked as the decoder walks them, so
// the size found is the one it would decode. Anything it would stop at (a scan or
// the end before any frame, an unknown segment, a length below its own two bytes)
// gives nullopt.
template <typename Cursor>
std::optional<PictureHeader> jpegHeader(Cursor& in) {
    unsigned char soi[2];
    if (!in.take(2, soi) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
    for (;;) {
        const int marker = nextMarker(in);
        if (marker < 0) return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        unsigned char length[2];
        if (!in.take(2, length)) return std::nullopt;
        const std::uint32_t bytes = bigEndian(length, 2);
        if (bytes < 2) return std::nullopt;
        if (isDecodableFrame(marker)) {
            unsigned char frame[5];  // precision, height, width
            if (bytes < 2 + sizeof frame || !in.take(sizeof frame, frame)) return std::nullopt;
            return withSize(PictureFormat::Jpeg, bigEndian(frame + 3, 2), bigEndian(frame + 1, 2));
        }
        if (isOtherFrame(marker) || !isLengthSegment(marker)) return std::nullopt;
        if (!in.skip(bytes - 2)) return std::nullopt;
    }
}

// Past the frame header: scans are counted at their markers, the entropy-coded
// bytes between them passed over as nextMarker passes them; a marker the decoder
// would stop at ends the count.
int countScans(MemoryCursor& in, int scanLimit) {
    int scans = 0;
    while (scans <= scanLimit) {
        const int marker = nextMarker(in);
        if (marker < 0 || marker == 0xD9) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        unsigned char length[2];
        if (!in.take(2, length) || bigEndian(length, 2) < 2) break;
        if (marker == 0xDA) ++scans;
        else if (!isLengthSegment(marker) && marker != 0xDC) break;
        if (!in.skip(bigEndian(length, 2) - 2)) break;
    }
    return scans;
}

}  // namespace

std::optional<JpegShape> readJpegShape(std::string_view bytes, int scanLimit) {
    MemoryCursor in(bytes);
    unsigned char soi[2];
    if (!in.take(2, soi) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
    JpegShape shape;
    for (;;) {
        const int marker = nextMarker(in);
        if (marker < 0) return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        unsigned char length[2];
        if (!in.take(2, length)) return std::nullopt;
        const std::uint32_t size = bigEndian(length, 2);
        if (size < 2) return std::nullopt;
        if (isDecodableFrame(marker)) {
            unsigned char frame[6];  // precision, height, width, components
            if (size < 2 + sizeof frame || !in.take(sizeof frame, frame)) return std::nullopt;
            shape.precision = frame[0];
            shape.components = frame[5];
            if (!in.skip(size - 2 - sizeof frame)) return std::nullopt;
            shape.scans = countScans(in, scanLimit);
            return shape;
        }
        if (isOtherFrame(marker) || !isLengthSegment(marker)) return std::nullopt;
        if (marker == 0xEE && size >= 2 + 5) {
            unsigned char tag[5];
            if (!in.take(sizeof tag, tag)) return std::nullopt;
            shape.adobe = shape.adobe || std::memcmp(tag, "Adobe", sizeof tag) == 0;
            if (!in.skip(size - 2 - sizeof tag)) return std::nullopt;
            continue;
        }
        if (!in.skip(size - 2)) return std::nullopt;
    }
}

namespace {

template <typename Cursor>
std::optional<PictureHeader> readHeader(Cursor& in) {
    const int first = in.next();
    in.rewind();
    if (first == kPngSignature[0]) {
        unsigned char signature[sizeof kPngSignature];
        if (!in.take(sizeof signature, signature) ||
            std::memcmp(signature, kPngSignature, sizeof signature) != 0)
            return std::nullopt;
        in.rewind();
        return pngHeader(in);
    }
    return first == 0xFF ? jpegHeader(in) : std::nullopt;
}

}  // namespace

std::optional<PictureHeader> parsePictureHeader(std::string_view bytes) {
    MemoryCursor in(bytes);
    return readHeader(in);
}

std::optional<PictureHeader> readPictureHeader(const std::filesystem::path& file) {
    FileCursor in(file);
    if (!in.ok()) return std::nullopt;
    return readHeader(in);
}

std::optional<PixelSize> imagePixelSize(const std::filesystem::path& file) {
    const auto header = readPictureHeader(file);
    if (!header) return std::nullopt;
    return header->size;
}

}  // namespace dv
