// The README's publishing session, pasted into a shell as a reader would, in a
// fresh folder holding only the package folder: every step must work as written,
// and the game, given its documents folder as a relative path, must show the news
// pop-up with its picture.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/files.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReadmePort = "8765";

std::string readme() {
    std::ifstream in(DUSTVALE_SOURCE_DIR "/README.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first shell block after the heading, or "".
std::string shellBlockAfter(const std::string& text, const std::string& heading) {
    const std::size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return "";
    const std::string open = "```sh\n";
    const std::size_t start = text.find(open, at);
    if (start == std::string::npos) return "";
    const std::size_t end = text.find("```", start + open.size());
    return text.substr(start + open.size(), end - start - open.size());
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A port nothing listens on now, so that runs beside this one do not meet.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(s);
    return ok ? ntohs(address.sin_port) : 0;
}

// The session as a script: the README's lines, on a free port, with the game run
// headless on `walk` once the server answers (a reader starts it by hand later).
std::string sessionScript(const std::string& block, int port, const fs::path& walk) {
    std::string script = "set -euo pipefail\ntrap 'kill $(jobs -p) 2>/dev/null || true' EXIT\n";
    std::istringstream lines(replaced(block, kReadmePort, std::to_string(port)));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("build/dustvale ", 0) == 0) {
            script += "for _ in $(seq 100); do (: > /dev/tcp/127.0.0.1/" + std::to_string(port) +
                      ") 2>/dev/null && break; sleep 0.1; done\n";
            line += " --headless --script " + walk.string();
        }
        script += line + "\n";
    }
    return script;
}

// The share of pixels in the box that are the pop-up frame's grey: what shows
// where the picture should be when it is not drawn.
double frameGreyShare(const fs::path& png, int x0, int y0, int x1, int y1) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (loaded == nullptr) return 1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr || s->w < x1 || s->h < y1) {
        SDL_FreeSurface(s);
        return 1;
    }
    int grey = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x, ++all) {
            const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            if (std::abs(p[0] - 204) < 4 && std::abs(p[1] - 204) < 4 && std::abs(p[2] - 204) < 4)
                ++grey;
        }
    }
    SDL_FreeSurface(s);
    return all ? static_cast<double>(grey) / all : 1;
}

TEST(ReadmePublishing, TheSessionRunsAsWrittenAndThePopUpShowsItsPicture) {
    const std::string block = shellBlockAfter(readme(), "## Publishing");
    ASSERT_NE(block.find("--data-dir publish-data"), std::string::npos) << block;
    const int port = freePort();
    ASSERT_NE(port, 0);

    const test::TempDir dir;
    const fs::path build = fs::path(DUSTVALE_BINARY).parent_path();
    fs::create_directory_symlink(build, dir / "build");
    fs::copy(build / "resources" / "news" / "sample" / "dvnews1", dir / "news42");
    // The title screen, once the configuration and the package have come.
    ASSERT_TRUE(Files::writeAtomic(dir / "walk.txt", "wait 8000\nprint\nshot news.png\n"));
    ASSERT_TRUE(Files::writeAtomic(dir / "session.sh", sessionScript(block, port, "walk.txt")));

    const test::ProgramResult run =
        test::runCommand({"bash", "-c", "cd \"$0\" && bash session.sh", dir.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line : {"BACKBONE: Call home worked and we received new configs.",
                             "SERVER CONFIG: We received new configs v=1 (we had v= 0)",
                             "SERVER CONFIG: NEW News loaded! (news42)."})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
    EXPECT_TRUE(fs::is_directory(dir / "publish-data" / "news42"));
    EXPECT_NE(run.out.find("screen=news"), std::string::npos) << run.out;
    // The middle of the pop-up is the article's picture, not the bare frame.
    EXPECT_LT(frameGreyShare(dir / "news.png", 362, 245, 662, 395), 0.2);
}

}  // namespace
}  // namespace dv
