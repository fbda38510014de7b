/*
 * Builds small WAV files byte by byte and uses them to check the length read from a header, the
 * recording player, and the SDL_mixer player with and without a device. The byte writers feed the
 * chunk builders, and wav joins the chunks into silence of a known length. Both players are given
 * an event loop and must deliver the end of a sound through it, never inside playWithEnd. Where no
 * device runs, time is virtual and the loop is stepped to the exact millisecond; the device test
 * has to wait in real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/sdl/mixer_audio.h"
#include "engine/clock.h"
#include "engine/event_loop.h"
#include "engine/logger.h"
#include "engine/recording_audio.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

// RIFF numbers are little-endian, so the lowest byte goes first: 8000 is 0x1F40 and becomes 40 1F
// 00 00.
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
std::string chunk(const std::string& id, const std::string& body) {
    std::string c = id;
    put32(c, static_cast<std::uint32_t>(body.size()));
    c += body;
    // Chunks start at even offsets, so an odd body gets a zero byte that the size field does not
    // count: "abc" declares 3 but takes 12 bytes with its header. A reader that skips only the
    // declared 3 starts the next chunk one byte early.
    if (body.size() % 2) c += '\0';
    return c;
}
std::string fmtChunk(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
    std::string f;
    put16(f, 1);  // PCM
    put16(f, channels);
    put32(f, rate);
    // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
    put32(f, rate * channels * bits / 8);
    put16(f, static_cast<std::uint16_t>(channels * bits / 8));
    put16(f, bits);
    return chunk("fmt ", f);
}
std::string riff(const std::string& chunks) {
    std::string r = "RIFF";
    // The 4 is for the word WAVE; the RIFF word and this size field are not counted.
    put32(r, static_cast<std::uint32_t>(4 + chunks.size()));
    return r + "WAVE" + chunks;
}
// frames of silence at rate Hz, mono 16-bit.
std::string wav(std::uint32_t rate, std::uint32_t frames, const std::string& extra = "") {
    // A mono 16-bit frame is 2 bytes, so 4000 frames at 8000 Hz are 8000 bytes and last 500 ms.
    // The extra chunks go between the format and the samples.
    return riff(fmtChunk(rate, 1, 16) + extra + chunk("data", std::string(frames * 2, '\0')));
}
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // helper returns.
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(WavDuration, ReadsTheHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::int64_t> ms;
    };
    // The stereo row holds 44100 bytes of samples, a quarter of its 176400 per second, hence 250
    // ms. The nullopt rows keep "length unknown" apart from a length of 0.
    const std::vector<Case> cases = {
        {"half a second mono", wav(8000, 4000), 500},
        {"stereo 44.1 kHz", riff(fmtChunk(44100, 2, 16) + chunk("data", std::string(44100 * 4 / 4, '\0'))), 250},
        {"odd-sized chunk before the samples is padded",
         wav(8000, 800, chunk("LIST", "abc")), 100},
        {"samples before the format", riff(chunk("data", "xxxx") + fmtChunk(8000, 1, 16)),
         std::nullopt},
        {"not a RIFF file", std::string("OggS") + std::string(40, '\0'), std::nullopt},
        {"format chunk cut short", riff(chunk("fmt ", "abcd")), std::nullopt},
        {"no samples chunk", riff(fmtChunk(8000, 1, 16)), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(wavDurationMs(c.bytes), c.ms) << c.name;
}

struct RecordingAudioFixture : ::testing::Test {
    // The order of the members matters: the loop is built on the clock, and the audio on the loop
    // and the directory.
    test::TempDir res;
    VirtualClock clock;
    EventLoop loop{clock};
    RecordingAudio audio{loop, res.path()};
    void SetUp() override {
        writeFile(res / "core/shot.wav", wav(8000, 4000));
        writeFile(res / "core/theme.ogg", "OggS not really");
        writeFile(res / "core/broken.wav", "RIFF....junk");
    }
};

TEST_F(RecordingAudioFixture, Durations) {
    EXPECT_EQ(audio.durationMs("core/shot.wav"), 500);
    // The ogg file counts as the default length until one is registered for it, while a broken or
    // missing WAV counts as 0 ms.
    EXPECT_EQ(audio.durationMs("core/theme.ogg"), RecordingAudio::kDefaultMs);
    EXPECT_EQ(audio.durationMs("core/broken.wav"), 0);
    EXPECT_EQ(audio.durationMs("core/missing.wav"), 0);
    audio.registerDuration("core/theme.ogg", 2500);
    EXPECT_EQ(audio.durationMs("core/theme.ogg"), 2500);
}

TEST_F(RecordingAudioFixture, EndArrivesThroughTheLoopAfterTheSound) {
    std::vector<std::string> events;
    // Starting at 1000 rather than 0 lets the atMs check below show that the start time comes from
    // the clock.
    clock.set(1000);
    // This file does not exist either, yet the play must still be recorded.
    audio.play("core/click_x.wav");
    audio.playWithEnd("core/shot.wav", [&] { events.push_back("shot ended"); });
    audio.playWithEnd("core/missing.wav", [&] { events.push_back("missing ended"); });
    EXPECT_TRUE(events.empty()) << "never inside the call";
    // The missing file lasts 0 ms, so its end is already due, but it still waits for the loop to
    // run.
    loop.advance(clock, 0);
    EXPECT_EQ(events, std::vector<std::string>{"missing ended"});
    // This reaches 1499, one millisecond before the shot that began at 1000 and lasts 500 is over.
    loop.advance(clock, 499);
    EXPECT_EQ(events.size(), 1u);
    loop.advance(clock, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"missing ended", "shot ended"}));

    EXPECT_EQ(audio.files(),
              (std::vector<std::string>{"core/click_x.wav", "core/shot.wav", "core/missing.wav"}));
    EXPECT_EQ(audio.plays()[1].atMs, 1000);
    EXPECT_TRUE(audio.plays()[1].withEnd);
    EXPECT_FALSE(audio.plays()[0].withEnd);
}

// SDL_mixer with a chosen audio driver; restores the environment afterwards.
struct MixerFixture : ::testing::Test {
    test::TempDir res;
    Logger log{[](std::string_view) {}};
    std::optional<std::string> oldDriver;
    // Call this once, before the MixerAudio is built: SDL reads the variable when its audio
    // starts, and a second call would save the first call's driver as the old one.
    void useDriver(const char* driver) {
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) oldDriver = d;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    void TearDown() override {
        // An empty oldDriver means the variable was not set before, so removing it restores the
        // environment.
        if (oldDriver) setenv("SDL_AUDIODRIVER", oldDriver->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    void SetUp() override { writeFile(res / "beep.wav", wav(8000, 800)); }
};

TEST_F(MixerFixture, PlaysOnADeviceAndReportsTheEndOnTheLoop) {
    useDriver("dummy");
    RealClock clock;
    EventLoop loop{clock};
    sdl::MixerAudio audio{loop, res.path(), &log};
    if (!audio.deviceOpen()) GTEST_SKIP() << "no dummy audio driver in this SDL";
    EXPECT_EQ(audio.durationMs("beep.wav"), 100);
    EXPECT_EQ(audio.durationMs("missing.wav"), 0);

    int ends = 0, missingEnds = 0;
    // More plays at once than the mixer starts with channels: each gets its own end.
    for (int i = 0; i < 20; ++i) audio.playWithEnd("beep.wav", [&] { ++ends; });
    audio.playWithEnd("missing.wav", [&] { ++missingEnds; });
    EXPECT_EQ(ends + missingEnds, 0) << "never inside the call";
    // Each beep lasts 100 ms; the deadline only keeps a lost end from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ends < 20 && std::chrono::steady_clock::now() < deadline) {
        // The ends are handed over by the loop, so without this call the counters would stay at 0
        // however long the sounds had been over.
        loop.runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ends, 20);
    EXPECT_EQ(missingEnds, 1);
}

TEST_F(MixerFixture, WithoutADeviceEndsComeByTimer) {
    // SDL has no driver of this name, so opening the device fails, and the player must still be
    // usable.
    useDriver("no-such-driver");
    VirtualClock clock;
    EventLoop loop{clock};
    sdl::MixerAudio audio{loop, res.path(), &log};
    ASSERT_FALSE(audio.deviceOpen());
    EXPECT_EQ(audio.durationMs("beep.wav"), 100);
    bool ended = false;
    audio.play("beep.wav");
    audio.playWithEnd("beep.wav", [&] { ended = true; });
    // The beep is 800 frames at 8000 Hz, 100 ms, so its end must be absent at 99 and present at
    // 100.
    loop.advance(clock, 99);
    EXPECT_FALSE(ended);
    loop.advance(clock, 1);
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace dv
