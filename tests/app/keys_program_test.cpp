// The keys through the real program's headless runner: the ring shows in its
// pictures while keys are in use, and speech is written out as "speak:" lines.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/files.h"
#include "support/game_harness.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb pixelOf(const fs::path& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (loaded == nullptr) return {-1, -1, -1};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    const Rgb out{p[0], p[1], p[2]};
    SDL_FreeSurface(s);
    return out;
}

TEST(KeysProgram, TheRingShowsInShotsWhileKeysAreUsedAndSpeechIsWrittenOut) {
    // Where the first control of the first view is.
    test::GameHarness h;
    h.launchIntoGame();
    const FocusTarget first = h.focus().targets().front();

    const test::TempDir dir;
    const fs::path script = dir.path() / "keys.txt";
    std::string text = "wait 4500\nwait 2800\n";
    for (int i = 0; i < 6; ++i) text += "tap 512 320\n";
    text += "shot " + (dir.path() / "before.png").string() + "\n";
    text += "key F2\nkey Right\n";
    text += "shot " + (dir.path() / "ring.png").string() + "\n";
    text += "key Return\n";
    ASSERT_TRUE(Files::writeAtomic(script, text));
    const auto r = test::runProgram({"--headless", "--seed", "1", "--data-dir",
                                     (dir.path() / "data").string(), "--script", script.string()});
    ASSERT_EQ(r.status, 0) << r.err;

    const int x = int(first.rect.x1) + 3, y = int((first.rect.y1 + first.rect.y2) / 2);
    const Rgb ring{0, 230, 255};
    EXPECT_NE(pixelOf(dir.path() / "before.png", x, y), ring);
    EXPECT_EQ(pixelOf(dir.path() / "ring.png", x, y), ring);

    // Nothing spoken before F2; then the caption the focus reached, then what the
    // tap on it showed.
    const auto on = r.err.find("speech: on\n");
    ASSERT_NE(on, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("speak: "), r.err.find("speak: ", on)) << "spoken before F2";
    const auto caption = r.err.find("speak: ", on);
    ASSERT_NE(caption, std::string::npos);
    EXPECT_GT(r.err.find("speak: ", caption + 1), caption) << "the tap's message is spoken too";
}

}  // namespace
}  // namespace dv
