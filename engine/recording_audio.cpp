/*
 * Keeps a list of play requests, each stamped with the loop's time, and hands end callbacks to the
 * event loop to run after the sound's length. That length comes from the registered lengths first,
 * then from those already worked out, and last from the file's head in the resource directory. For
 * a WAV the head is walked chunk by chunk; another file that opens counts as kDefaultMs.
 */
#include "engine/recording_audio.h"

#include "engine/text_case.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <utility>

namespace dv {
namespace {

// The caller makes sure that four bytes exist from at. Without the unsigned char step, a byte such
// as 0x80 could be sign-extended and set all the higher bits.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

bool isWav(const std::string& file) {
    return asciiLower(std::filesystem::path(file).extension().string()) == ".wav";
}

// The header and the chunks before the samples; the samples themselves are not needed.
constexpr std::size_t kHeaderLimit = 64 * 1024;

std::optional<std::string> readHead(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(kHeaderLimit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the limit ends the read early; gcount keeps the bytes that did arrive
    // and drops the zero filling.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace

std::optional<std::int64_t> wavDurationMs(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        return std::nullopt;
    }
    std::uint32_t byteRate = 0;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) return std::nullopt;
            byteRate = le32(b, body + 8);
        } else if (id == "data") {
            if (byteRate == 0) return std::nullopt;  // samples before any format
            const std::uint64_t bytes = size;
            // Rounds to the nearest millisecond: 100 bytes at 44100 a second give (100000 + 22050)
            // / 44100 = 2. The product needs 64 bits, as size * 1000 passes 32 bits from about 4.3
            // MB.
            return static_cast<std::int64_t>((bytes * 1000 + byteRate / 2) / byteRate);
        }
        at = body + size + (size & 1);  // chunks are padded to even length
    }
    return std::nullopt;
}

RecordingAudio::RecordingAudio(EventLoop& loop, std::filesystem::path resourceDir)
    : loop_(loop), resourceDir_(std::move(resourceDir)) {}

std::int64_t RecordingAudio::durationMs(const std::string& file) {
    if (const auto it = registered_.find(file); it != registered_.end()) return it->second;
    if (const auto it = known_.find(file); it != known_.end()) return it->second;
    std::int64_t ms = 0;
    if (const auto head = readHead(resourceDir_ / file)) {
        ms = isWav(file) ? wavDurationMs(*head).value_or(0) : kDefaultMs;
    }
    // A file that cannot be opened or read as WAV is remembered too, as 0, so it is not tried
    // again.
    known_[file] = ms;
    return ms;
}

void RecordingAudio::play(const std::string& file) {
    plays_.push_back(Play{file, loop_.nowMs(), false});
}

void RecordingAudio::playWithEnd(const std::string& file, std::function<void()> onEnd) {
    plays_.push_back(Play{file, loop_.nowMs(), true});
    const std::int64_t ms = durationMs(file);
    loop_.after(ms, [onEnd = std::move(onEnd)] {
        if (onEnd) onEnd();
    });
}

std::vector<std::string> RecordingAudio::files() const {
    std::vector<std::string> out;
    out.reserve(plays_.size());
    for (const Play& p : plays_) out.push_back(p.file);
    return out;
}

}  // namespace dv
