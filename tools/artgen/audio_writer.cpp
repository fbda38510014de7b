/*
 * Encodes a mono buffer into the format that the target's extension names, with libsndfile for WAV
 * and MP3 and libvorbis with libogg for Ogg. Each path returns false on failure and appends the
 * reason to the caller's error text, which is never cleared here. On the Ogg path samples go to
 * the analyser in chunks and come back as blocks, then packets, then pages, which writePages()
 * puts into the file.
 */
#include "audio_writer.h"

#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace dv::artgen {
namespace {

bool writeWithSndfile(const Buffer& sound, const std::filesystem::path& target, int format,
                      std::string& error) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(target.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // Without a handle, libsndfile gives the error of the last failed open when asked with
        // null.
        error += "cannot open: " + std::string(sf_strerror(nullptr));
        return false;
    }
    // With one channel a frame is a single sample, so the buffer's size is the frame count.
    const auto frames = static_cast<sf_count_t>(sound.size());
    const bool ok = sf_write_float(file, sound.samples().data(), frames) == frames;
    if (!ok) error += "short write: " + std::string(sf_strerror(file));
    // The close comes first in the condition so that it also runs after a short write; the other
    // way round, a false ok would skip it and leak the handle.
    return sf_close(file) == 0 && ok;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Without flush only pages that libogg considers full are written; with it, whatever is waiting
// goes out as well. Stops at the first short write.
bool writePages(ogg_stream_state& stream, std::FILE* out, bool flush) {
    ogg_page page;
    while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
        if (std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) !=
                static_cast<std::size_t>(page.header_len) ||
            std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) !=
                static_cast<std::size_t>(page.body_len))
            return false;
    }
    return true;
}

// Vorbis through libvorbisenc directly: the Ogg stream serial is fixed, so the file
// is the same on every run (a random serial would change it each time).
bool writeVorbis(const Buffer& sound, const std::filesystem::path& target, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(target.c_str(), "wb"));
    if (!out) {
        error += "cannot open for writing";
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kSampleRate, 0.5f) != 0) {
        // Only info has been set up at this point, so it is all there is to clear.
        vorbis_info_clear(&info);
        error += "vorbis encoder refused the settings";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    // The analyser state refers to info and the block refers to the analyser state, which fixes
    // this order and the reverse order of clearing below.
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x44564131);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushed because Vorbis in Ogg requires the first audio packet to begin on a new page after
    // the three headers.
    bool ok = writePages(stream, out.get(), true);

    constexpr std::size_t kChunk = 4096;
    const std::vector<float>& samples = sound.samples();
    std::size_t done = 0;
    bool ended = false;
    // 10000 samples go in as 4096, 4096 and 1808, and then one more round with a count of 0 tells
    // the encoder that the stream is over. That last round still drains the blocks held back, so
    // ended is set only after it. An empty buffer goes straight to it.
    while (ok && !ended) {
        const std::size_t count = std::min(kChunk, samples.size() - done);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffers = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::copy_n(samples.data() + done, count, buffers[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here: the bitrate manager gets the block and hands out the
            // packets in the loop below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                ok = writePages(stream, out.get(), false);
            }
        }
        if (count == 0) ended = true;
    }
    ok = ok && writePages(stream, out.get(), true);

    // Reached after a failed write too, since the loops end through ok instead of returning.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (!ok) error += "write failed";
    return ok;
}

}  // namespace

// The extension must match exactly, so ".WAV" is refused, and no file is created then.
bool writeSound(const Buffer& sound, const std::filesystem::path& target, std::string& error) {
    const std::string ext = target.extension().string();
    if (ext == ".wav")
        return writeWithSndfile(sound, target, SF_FORMAT_WAV | SF_FORMAT_PCM_16, error);
    if (ext == ".mp3")
        return writeWithSndfile(sound, target, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, error);
    if (ext == ".ogg") return writeVorbis(sound, target, error);
    error += "no encoder for '" + ext + "'";
    return false;
}

}  // namespace dv::artgen
