// The generated resource directory: every picture and sound the game loads by
// name is there, in the format its name says, and pictures have the size the
// screen layout draws them at.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/pugixml_reader.h"
#include "engine/xml_reader.h"
#include "game/messages.h"
#include "model/state.h"
#include "rooms/catalogue.h"
#include "services/carousel/games_list.h"

namespace dv {
namespace {

namespace fs = std::filesystem;
// Both the resource folder here and the source folder used further down come from macros set by
// the build, so the tests need no arguments.
const fs::path kResources = DUSTVALE_RESOURCE_DIR;

// Returns at most `bytes` bytes from the start of the file. One that is missing or cannot be
// opened gives an empty vector, which the callers' size checks turn into a failure, so they need
// no separate test for existence.
std::vector<unsigned char> head(const fs::path& file, std::size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> data(bytes);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(bytes));
    // Cuts the buffer to what was really read: a 10-byte file asked for 12 gives 10 bytes, not 12
    // with zeros at the end.
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

// Both readers take the high byte first, as PNG and JPEG store their numbers: 0x04 0x00 gives
// 1024. Neither checks its range, so the caller makes sure that at + 1, or at + 3 for be32, lies
// inside `d`.
unsigned be16(const std::vector<unsigned char>& d, std::size_t at) { return d[at] << 8 | d[at + 1]; }
unsigned be32(const std::vector<unsigned char>& d, std::size_t at) {
    return be16(d, at) << 16 | be16(d, at + 2);
}

// Width and height from a PNG's header chunk or a JPEG's start-of-frame marker.
std::optional<std::pair<unsigned, unsigned>> pictureSize(const fs::path& file) {
    // Only the first 64 KiB are searched; a JPEG whose frame marker comes later counts as having
    // no size.
    const std::vector<unsigned char> d = head(file, 1 << 16);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.extension() == ".png") {
        // After the 8-byte signature come the first chunk's length and name, 4 bytes each, then
        // the width at 16 and the height at 20. That makes 24 bytes the least a usable header can
        // have.
        if (d.size() < 24 || !std::equal(kPng, kPng + 8, d.begin())) return std::nullopt;
        return std::pair{be32(d, 16), be32(d, 20)};
    }
    // Whatever is not named .png is read as a JPEG, so a PNG saved under a .jpg name fails here.
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return std::nullopt;
    // Walks from marker to marker, starting behind the two opening bytes. The furthest read is the
    // width at i + 7 and i + 8, which the bound keeps inside the data.
    for (std::size_t i = 2; i + 9 < d.size();) {
        if (d[i] != 0xFF) return std::nullopt;
        const unsigned marker = d[i + 1];
        // The segment holds its length at i + 2, the precision at i + 4, then the height before
        // the width, so the two are swapped to give width first as for a PNG. The range stops at
        // 0xC3 because 0xC4 marks Huffman tables, not a frame.
        if (marker >= 0xC0 && marker <= 0xC3) return std::pair{be16(d, i + 7), be16(d, i + 5)};
        // The stored length counts its own two bytes but not the marker's two, hence the extra 2:
        // a segment at 2 with length 16 leads to the next marker at 20. The extra 2 also moves the
        // walk on when the length is 0.
        i += 2 + be16(d, i + 2);
    }
    return std::nullopt;
}

// Looks at the opening bytes only, choosing the test by the extension; an unknown extension is a
// failure. The sound data itself is not decoded.
bool soundLooksRight(const fs::path& file) {
    const std::vector<unsigned char> d = head(file, 12);
    // Twelve bytes reach the end of "WAVE" at offset 8, the furthest any of the tests looks.
    if (d.size() < 12) return false;
    const std::string ext = file.extension().string();
    if (ext == ".wav") return std::string(d.begin(), d.begin() + 4) == "RIFF" &&
                              std::string(d.begin() + 8, d.begin() + 12) == "WAVE";
    if (ext == ".ogg") return std::string(d.begin(), d.begin() + 4) == "OggS";
    // An MP3 starts either with an ID3 tag or straight with a frame, whose first eleven bits are
    // all set: 0xFF and the top three bits of the next byte.
    if (ext == ".mp3") return std::string(d.begin(), d.begin() + 3) == "ID3" ||
                              (d[0] == 0xFF && (d[1] & 0xE0) == 0xE0);
    return false;
}

// The name is relative to the resource folder and carries its extension, which decides how
// pictureSize reads the file.
struct Picture {
    std::string name;
    unsigned width, height;
};

// Pictures with a fixed name, at the size the screens draw them.
std::vector<Picture> fixedPictures() {
    std::vector<Picture> list = {
        {"core/left.png", 120, 120},          {"core/right.png", 120, 120},
        {"core/back.png", 120, 120},          {"core/back2.png", 120, 120},
        {"core/audio_true.png", 117, 106},    {"core/audio_false.png", 117, 106},
        {"core/messageBoardBack.png", 856, 95}, {"core/button.png", 400, 120},
        {"core/clock_bg.png", 584, 68},       {"core/dialog.png", 1024, 119},
        {"core/loading.png", 188, 188},       {"core/dart3.png", 50, 50},
        {"core/fire1.png", 1024, 640},        {"core/fire2.png", 1024, 640},
        {"core/smoke1.png", 1024, 640},       {"core/smoke2.png", 1024, 640},
        {"core/scene3fog.png", 1024, 640},    {"core/splash.jpg", 1024, 640},
        {"core/splash2.jpg", 1024, 640},      {"core/splash3.jpg", 1024, 640},
        {"core/prologueback.jpg", 1024, 640}, {"core/scene3bg.jpg", 1024, 640},
        {"core/playv2.jpg", 1024, 640},       {"inventory/background.jpg", 1024, 640},
        {"hints/back.jpg", 1024, 640},        {"carousel/carouselback.jpg", 1424, 1040},
        {"carousel/carouselshowcase.png", 958, 524}, {"carousel/carouselgameover.png", 958, 484},
        {"news/closenewsbtn.png", 80, 80},
    };
    // A stem and its number of steps, kept as text since the array holds C strings: "look" with
    // "2" gives hints/look1.jpg and hints/look2.jpg.
    const char* hints[][2] = {{"look", "2"},        {"lightroom", "4"},       {"openroomsafe", "3"},
                              {"findknife", "5"},   {"findhammer", "4"},      {"openwindow", "3"},
                              {"findgun", "2"},     {"findscrewdriver", "2"}, {"openkitchen", "3"},
                              {"opensafekitchen", "3"}, {"foundpianotune", "3"}, {"findcrowbar", "3"},
                              {"findshares", "2"},  {"findfireextinguisher", "5"}, {"putfireout", "2"}};
    for (const auto& [stem, steps] : hints)
        for (int i = 1; i <= std::stoi(steps); ++i)
            list.push_back({"hints/" + std::string(stem) + std::to_string(i) + ".jpg", 786, 230});
    // From here on the names come from the game's own tables, so a new item or view is checked
    // without a change here. The lists above have to be kept by hand.
    for (const Item& item : ItemTable()) {
        list.push_back({"inventory/" + item.key + ".png", 120, 70});
        list.push_back({"inventory/" + item.key + "_zoom.jpg", 1024, 640});
    }
    for (const rooms::ViewDef* view : rooms::allViews()) {
        list.push_back({std::to_string(view->number) + ".jpg", 1024, 640});
        // An overlay must have exactly the size its view gives it, so changing one in the
        // catalogue means generating the picture again.
        for (const rooms::Overlay& o : view->overlays)
            list.push_back({o.image, static_cast<unsigned>(o.width), static_cast<unsigned>(o.height)});
    }
    return list;
}

TEST(GeneratedResources, EveryPictureIsThereAtItsSize) {
    for (const Picture& p : fixedPictures()) {
        SCOPED_TRACE(p.name);
        const auto size = pictureSize(kResources / p.name);
        // Must be an ASSERT, because the next lines read the value. The first missing picture
        // therefore ends the test, while wrong sizes are reported for the whole list.
        ASSERT_TRUE(size.has_value()) << "missing or not a " << fs::path(p.name).extension();
        EXPECT_EQ(size->first, p.width);
        EXPECT_EQ(size->second, p.height);
    }
}

TEST(GeneratedResources, EverySoundIsThereInItsFormat) {
    const std::vector<std::string> sounds = {
        "audioGunShot", "audioon", "b", "c", "c_sharp", "d", "d_sharp", "e", "f", "f_sharp", "g",
        "broken", "balloon_pop", "buttonclick", "click_moose", "click_x", "dart", "doorunlock",
        "eating", "error", "fire", "fireext", "floorcrack2", "gunshot_single", "heartbeat",
        "heartbeatquick", "keydrop", "opendrawer", "openmoose", "openwindow", "pianoopen",
        "safelocked", "safeopen", "trapdartdoor", "water", "waterboil", "wineopen", "www", "wwwlong"};
    std::vector<std::string> files;
    for (const std::string& s : sounds) files.push_back("core/" + s + ".wav");
    // Each carousel effect is needed in both formats, so three names make six files.
    for (const char* fx : {"fx_button", "fx_end", "fx_close"})
        for (const char* ext : {".mp3", ".ogg"}) files.push_back(std::string("carousel/") + fx + ext);
    for (const std::string& f : files) EXPECT_TRUE(soundLooksRight(kResources / f)) << f;
}

// Every resource name written out in the game's code: a name the code asks for
// that the generator does not make is a picture or a sound that silently fails.
TEST(GeneratedResources, EveryNameInTheCodeIsThere) {
    // Group 1 is the path and group 3 the extension with its dot. The quotes on both sides limit
    // matches to complete literals, so a name joined from pieces, such as "hints/" plus a stem, is
    // not found. The `re` delimiter is needed because the pattern itself contains `)"`.
    const std::regex quoted(R"re("((core|inventory|hints|carousel|news)/[A-Za-z0-9_]+(\.(png|jpg|wav|mp3|ogg))?)")re");
    std::set<std::string> names;
    for (const char* folder : {"game", "rooms", "services"}) {
        const fs::path root = fs::path(DUSTVALE_SOURCE_DIR) / folder;
        // The directory iterator would throw on a folder that does not exist.
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            // The regex iterators point into this string, so it has to be a named variable that
            // outlives the loop.
            const std::string code = text.str();
            for (std::sregex_iterator m(code.begin(), code.end(), quoted), end; m != end; ++m) {
                std::string name = (*m)[1];
                // a full-screen picture is named without its extension (".jpg" is added when shown)
                if (!(*m)[3].matched) name += ".jpg";
                names.insert(name);
            }
        }
    }
    // Without this the test would pass with nothing checked if the folders or the pattern yielded
    // no name.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) EXPECT_TRUE(fs::exists(kResources / name)) << name;
}

// The built-in carousel list: at least six of the publisher's games (the game's
// own among them, which the carousel leaves out), named and described in every
// language of the game, each with its icon, its business model and store ids;
// packed with its icons as the default carousel package.
TEST(GeneratedResources, BuiltInCarouselListIsCompleteInEveryLanguage) {
    const auto root = readXmlFile(kResources / "carousel/games.xml");
    ASSERT_TRUE(root);
    std::vector<std::string> languages;
    // One message file per language, its stem being the language code that the `lang` attributes
    // are compared with.
    for (const auto& entry : fs::directory_iterator(fs::path(DUSTVALE_SOURCE_DIR) / "content/messages"))
        languages.push_back(entry.path().stem().string());
    ASSERT_EQ(languages.size(), kSupportedLanguages.size());
    // Seven entries are the six to be shown plus the game's own.
    ASSERT_GE(root->children.size(), 7u);
    // The package is searched as raw bytes without unpacking. That works because a zip keeps its
    // entry names uncompressed even when the contents are compressed.
    const auto zip = [] {
        std::ifstream in(kResources / "carousel/defaultcarousel.zip", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(zip.find("defaultcarousel/index.xml"), std::string::npos);

    int own = 0, trial = 0, other = 0;
    for (const XmlElement& entry : root->children) {
        const carousel::CarouselGame game = carousel::readGameEntry(entry, "en");
        SCOPED_TRACE(game.shortcode);
        for (const char* element : {"title", "description"}) {
            std::set<std::string> present;
            // An element with empty text does not count, so a language with a blank title is
            // reported as missing.
            for (const XmlElement* e : entry.childrenNamed(element))
                if (!e->value.empty()) present.insert(e->attributes.at("lang"));
            for (const std::string& lang : languages) EXPECT_TRUE(present.count(lang)) << element << " " << lang;
        }
        const auto size = pictureSize(kResources / "carousel" / game.img);
        ASSERT_TRUE(size.has_value()) << game.img;
        EXPECT_EQ(*size, (std::pair<unsigned, unsigned>{500, 300}));
        EXPECT_NE(zip.find("defaultcarousel/" + game.img), std::string::npos);
        EXPECT_TRUE(game.hasBusiness);
        EXPECT_TRUE(isPlainStoreId(game.full.androidAppPackageName));
        if (game.trial) {
            EXPECT_TRUE(isPlainStoreId(game.lite.androidAppPackageName));
        }
        // The comparison adds 1 or 0. The game's own entry is counted here and also as trial or
        // other, so those two sums cover the whole list.
        own += game.shortcode == "qx.dv1";
        (game.trial ? trial : other) += 1;
    }
    // Exactly one: 0 would mean that the game's own entry is missing, 2 that it is listed twice.
    EXPECT_EQ(own, 1);
    EXPECT_GE(trial, 2);
    EXPECT_GE(other, 2);
}

}  // namespace
}  // namespace dv
